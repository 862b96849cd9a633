#pragma once

#include "platform/ui/PlayerView.h"

// The review of a recorded video: a view that shows its player's pictures.
class YQWriteRecordVideoPlayerView : public platform::PlayerView {
 public:
  using platform::PlayerView::PlayerView;
  std::string className() const override { return "YQWriteRecordVideoPlayerView"; }
};
