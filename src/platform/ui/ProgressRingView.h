/*
 * Holds what a progress ring is drawn from: the progress, two colours, the line width and the
 * corner style. The appearance setters store their value and mark the screen as changed.
 */
#pragma once

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

// A circular progress ring: a track and an arc for the progress (0..1).
class ProgressRingView : public View {
 public:
  ProgressRingView();

  double progress() const { return progress_; }
  // Clamps to 0..1, so progress() may differ from what was passed in.
  void setProgress(double progress);
  const Color& trackColor() const { return trackColor_; }
  void setTrackColor(const Color& color) {
    trackColor_ = color;
    ScreenChanges::mark();
  }
  const Color& progressColor() const { return progressColor_; }
  void setProgressColor(const Color& color) {
    progressColor_ = color;
    ScreenChanges::mark();
  }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) {
    lineWidth_ = width;
    ScreenChanges::mark();
  }
  bool roundedCorners() const { return rounded_; }
  void setRoundedCorners(bool rounded) {
    rounded_ = rounded;
    ScreenChanges::mark();
  }

  // Matches the frame set in the constructor; ProgressHUD sizes the indicator's row by it, so the
  // two should change together.
  Size intrinsicContentSize() const override { return {37, 37}; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  double progress_ = 0;
  Color trackColor_ = Color::white(1, 0.1);
  Color progressColor_ = Color::white();
  double lineWidth_ = 2;
  bool rounded_ = false;
};

}  // namespace platform
