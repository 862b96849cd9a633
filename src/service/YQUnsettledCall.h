#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/YQLookup.h"
#include "foundation/YQTool.h"
#include "platform/base/Timer.h"
#include "platform/ui/ProgressHUD.h"

// A call that creates something the user would not want twice (a comment, a child) whose answer
// left it unknown whether it did. Until the call's life is over (YQRequest::kCallLife) the
// service may still act on it, so a look that finds nothing before then is still "cannot tell":
// it waits and looks again once the life is over. Only a look begun after that may answer "not
// there", and only then may the screen offer to send it again.
class YQUnsettledCall : public std::enable_shared_from_this<YQUnsettledCall> {
 public:
  // The id of what the call made, not there, or cannot tell.
  using Look = YQLookup<std::string>;
  // Looks for what the call would have made.
  using Find = std::function<void(std::function<void(Look)> done)>;
  using Settled = std::function<void(Look)>;

  // A message and its fading: the screen's word on a lost answer follows the service layer's
  // message about the connection after this, and the first look follows the screen's.
  static constexpr double kMessageGap =
      YQTool::kMessageSeconds + platform::ProgressHUD::kAnimationDuration;
  static constexpr double kFirstLookDelay = 2 * kMessageGap;

  // `sentAt`: when the call left, on the main queue's clock.
  static std::shared_ptr<YQUnsettledCall> make(double sentAt, Find find);

  // Looks after `delay` seconds (in place of a look still waiting for its time); while it finds
  // nothing before the call's life is over, tells `waits` (when given) and looks again once it
  // is. `leaves` (when given) hears each look leave. `settled` gets the last look's answer:
  // found, cannot tell, or not there after the call's life.
  void look(double delay, Settled settled, std::function<void()> waits = nullptr,
            std::function<void()> leaves = nullptr);
  // Whether a look begun now may answer "not there".
  bool lifeIsOver() const;

 private:
  YQUnsettledCall(double sentAt, Find find);
  void lookNow(Settled settled, std::function<void()> waits, std::function<void()> leaves);

  double lifeEnds_;
  Find find_;
  platform::TimerPtr timer_;
};
