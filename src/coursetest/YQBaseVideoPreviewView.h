#pragma once

#include <memory>

#include "platform/ui/PlayerView.h"

// The surface that shows a player's picture, fitted inside its bounds.
class YQBaseVideoPreviewView : public platform::PlayerView {
 public:
  YQBaseVideoPreviewView() { setVideoGravity(platform::VideoGravity::ResizeAspect); }

  std::string className() const override { return "YQBaseVideoPreviewView"; }
};
