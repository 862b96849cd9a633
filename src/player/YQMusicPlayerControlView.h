#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
class Slider;
}  // namespace platform

// The audio screen's control strip: elapsed time, time slider and length on one line, and
// below them loop mode, previous, play/pause, next and the track list. It only builds and
// places the controls; the screen attaches its actions and writes the player's state.
class YQMusicPlayerControlView : public platform::View {
 public:
  static constexpr double kMargin = 12;
  static constexpr double kButtonGap = 42;

  static std::shared_ptr<YQMusicPlayerControlView> make();
  YQMusicPlayerControlView();

  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Slider>& dateSlider() const { return dateSlider_; }
  const std::shared_ptr<platform::Label>& durationLabel() const { return durationLabel_; }
  const std::shared_ptr<platform::Button>& loopButton() const { return loopButton_; }
  // Goes to the previous item.
  const std::shared_ptr<platform::Button>& forwardButton() const { return forwardButton_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  // Goes to the next item.
  const std::shared_ptr<platform::Button>& backwardButton() const { return backwardButton_; }
  const std::shared_ptr<platform::Button>& listButton() const { return listButton_; }

  void updateConstraints() override;
  std::string className() const override { return "YQMusicPlayerControlView"; }

 private:
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Slider> dateSlider_;
  std::shared_ptr<platform::Label> durationLabel_;
  std::shared_ptr<platform::Button> loopButton_;
  std::shared_ptr<platform::Button> forwardButton_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::Button> backwardButton_;
  std::shared_ptr<platform::Button> listButton_;
};
