#pragma once

#include <memory>

#include "platform/base/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NetworkVideoPlayer.h"
#include "player/LTVideoProgressSlider.h"

// The overlay of the network video view: a top panel (back button, title), a bottom panel
// (play button, elapsed time, drawn slider, total time, full-screen button), a close button and
// a loading indicator. It shows the state of the player it is given, refreshing while its
// bottom panel shows, and shows and hides its panels on a tap and by timers. The network video
// view attaches the buttons' and the slider's actions.
class LTIJKMediaPlayerControl : public platform::Control {
 public:
  static constexpr double kPanelHeight = 44;
  static constexpr double kFirstHideDelay = 5;
  static constexpr double kTapHideDelay = 7;
  static constexpr double kRefreshInterval = 0.035;
  static constexpr double kFadeDuration = 0.3;

  // A zero frame (the network video view sets it); the panels hide 5 s later.
  static std::shared_ptr<LTIJKMediaPlayerControl> init();
  LTIJKMediaPlayerControl();
  ~LTIJKMediaPlayerControl() override;

  const std::shared_ptr<platform::NetworkVideoPlayer> delegatePlayer() const {
    return delegatePlayer_.lock();
  }
  void setDelegatePlayer(const std::shared_ptr<platform::NetworkVideoPlayer>& player) {
    delegatePlayer_ = player;
  }

  const std::shared_ptr<platform::View>& topPanel() const { return topPanel_; }
  const std::shared_ptr<platform::View>& bottomPanel() const { return bottomPanel_; }
  const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::Button>& fullScrButton() const { return fullScrButton_; }
  const std::shared_ptr<LTVideoProgressSlider>& mediaProgressSlider() const { return slider_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& currentTimeLabel() const { return currentTimeLabel_; }
  const std::shared_ptr<platform::Label>& totalDurationLabel() const { return totalLabel_; }
  const std::shared_ptr<platform::ActivityIndicator>& loadingView() const { return loadingView_; }

  bool hideTopPanel() const { return hideTopPanel_; }
  void setHideTopPanel(bool hide);
  bool hideBottomPanel() const { return hideBottomPanel_; }
  void setHideBottomPanel(bool hide);
  bool hideCloseButton() const { return hideCloseButton_; }
  void setHideCloseButton(bool hide);
  bool fullScreenMode() const { return fullScreenMode_; }
  void setFullScreenMode(bool fullScreen);

  void startLoading();
  void stopLoading();
  // Reads the player into the labels, the slider and the play button; while the bottom panel
  // shows it runs again every kRefreshInterval.
  void refreshMediaControl();
  void showAndHide();
  void show();
  void hide();
  void cancelDelayedHide();
  void updatePlayButtonState();
  // Whether the next refresh is scheduled.
  bool isRefreshScheduled() const { return refreshTimer_ && refreshTimer_->isValid(); }
  bool isHideScheduled() const { return hideTimer_ && hideTimer_->isValid(); }

  using platform::View::updateConstraints;
  void updateConstraints() override;

  // "mm:ss" of the seconds rounded to the nearest whole one; minutes are not folded into hours.
  static std::string timeText(double seconds);

 private:
  void setUp();
  void makeLayout();
  void fade(const std::shared_ptr<platform::View>& panel, double alpha);
  void scheduleHide(double delay);
  void animateToFullScreenMode();
  void animateBackToWindow();

  std::weak_ptr<platform::NetworkVideoPlayer> delegatePlayer_;
  std::shared_ptr<platform::View> topPanel_, bottomPanel_;
  std::shared_ptr<platform::Button> backButton_, closeButton_, playButton_, fullScrButton_;
  std::shared_ptr<LTVideoProgressSlider> slider_;
  std::shared_ptr<platform::Label> titleLabel_, currentTimeLabel_, totalLabel_;
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
  bool hideTopPanel_ = false;
  bool hideBottomPanel_ = false;
  bool hideCloseButton_ = false;
  bool fullScreenMode_ = false;
  platform::TimerPtr hideTimer_;
  platform::TimerPtr refreshTimer_;
};
