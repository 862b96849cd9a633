#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class ImageView;
}

// The round cover of the audio screen: the picture in a circle inside a 9 pt ring, turning
// once every 24 s while the audio plays.
class YQMusicPlayerCoverView : public platform::View {
 public:
  static constexpr const char* kRotationKey = "rotationAnimation";
  static constexpr const char* kRotationKeyPath = "transform.rotation.z";
  static constexpr double kTurnDuration = 24;
  static constexpr double kRingWidth = 9;

  static std::shared_ptr<YQMusicPlayerCoverView> make();
  YQMusicPlayerCoverView();

  const std::shared_ptr<platform::View>& musicView() const { return musicView_; }
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }

  // Starts the turn (or resumes one that stands still).
  void beginAnimate();
  // Freezes the turn where it is.
  void pauseAnimate();
  // Goes on from where it stood.
  void resumeAnimate();
  // Removes the turn: the picture stands upright.
  void endAnimate();

  void updateConstraints() override;
  void layoutSubviews() override;
  std::string className() const override { return "YQMusicPlayerCoverView"; }

 private:
  std::shared_ptr<platform::View> musicView_;
  std::shared_ptr<platform::ImageView> imageView_;
};
