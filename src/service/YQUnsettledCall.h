#pragma once

#include "foundation/YQTool.h"
#include "platform/ui/ProgressHUD.h"

// The pacing of what a screen hears about a call that creates something (a comment, a child)
// whose answer left it unknown whether it did: the service may still act on it until the call's
// life is over (YQRequest::kCallLife), so a look that finds nothing before then is still "cannot
// tell" (the outbox looks again once it is over).
struct YQUnsettledCall {
  // A message and its fading: the screen's word on a lost answer follows the service layer's
  // message about the connection after this, and the first look follows the screen's.
  static constexpr double kMessageGap =
      YQTool::kMessageSeconds + platform::ProgressHUD::kAnimationDuration;
  static constexpr double kFirstLookDelay = 2 * kMessageGap;
};
