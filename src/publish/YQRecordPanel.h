#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The controls the audio and the video recorder share: one record button that steps a take
// through ready → recording → recorded → playing ⇄ paused and ignores touches for 2 s after each
// tap, the "点击录制" bubble shown while ready, the discard button (which asks first) and the
// accept button shown once there is a take, and the clock timer, which keeps the device awake
// while it runs. The screen places the controls and says what each step does.
class YQRecordPanel : public std::enable_shared_from_this<YQRecordPanel> {
 public:
  enum Progress { Ready = 0, Recording = 1, Recorded = 2, Playing = 3, Paused = 4 };

  struct Look {
    std::string startImage;     // the button's background throughout, and its image while ready
    std::string progressImage;  // while recording or playing
    std::string doneImage;      // while recorded or paused
    bool stateImageInFront = false;  // the state's image over the start image, not instead of it
    double hintFontSize = 13;
    std::string discardQuestion;  // the title of the alert that confirms a discard
  };
  // What the screen does at each step. `tapped` runs after the lock of each tap; without it the
  // tap advances at once (a screen that sets it calls advance() itself, e.g. after a permission
  // question). The four steps run with the new state already set.
  struct Steps {
    std::function<void()> tapped;
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> discard;  // once the user has confirmed
    std::function<void()> accept;
  };

  static std::shared_ptr<YQRecordPanel> make(Look look, Steps steps,
                                             std::weak_ptr<platform::ViewController> screen);
  ~YQRecordPanel();

  Progress progress() const { return progress_; }
  void setProgress(Progress progress) { progress_ = progress; }
  // Moves to the next state and runs its step.
  void advance();
  // Shows the state on the record button, the bubble and the discard and accept buttons.
  void show() const;
  // Places the bubble over the record button and the discard and accept buttons `sideGap` to
  // either side of it; all four must be in one view already.
  void layoutAroundRecordButton(double sideGap) const;

  const std::shared_ptr<platform::Button>& recordButton() const { return recordButton_; }
  const std::shared_ptr<platform::ImageView>& hintView() const { return hintView_; }
  const std::shared_ptr<platform::Button>& discardButton() const { return discardButton_; }
  const std::shared_ptr<platform::Button>& acceptButton() const { return acceptButton_; }

  // Replaces the clock timer: `tick` at once and then every `interval`. False when the main
  // queue could not make the timer.
  bool startClock(double interval, std::function<void()> tick);
  void stopClock();
  bool clockRunning() const { return clock_ != nullptr; }

  // The recorders' close item: the system cancel item with a white 17 pt title.
  static std::shared_ptr<platform::BarButtonItem> makeCloseItem(std::function<void()> action);
  // Closes a recorder, with its navigation controller when it has one.
  static void close(platform::ViewController& screen);

 private:
  YQRecordPanel(Look look, Steps steps, std::weak_ptr<platform::ViewController> screen);
  void setupViews();
  void recordAction();
  void confirmDiscard();

  Look look_;
  Steps steps_;
  std::weak_ptr<platform::ViewController> screen_;
  Progress progress_ = Ready;
  platform::TimerPtr clock_;
  std::shared_ptr<platform::Button> recordButton_;
  std::shared_ptr<platform::ImageView> hintView_;
  std::shared_ptr<platform::Label> hintLabel_;
  std::shared_ptr<platform::Button> discardButton_;
  std::shared_ptr<platform::Button> acceptButton_;
};
