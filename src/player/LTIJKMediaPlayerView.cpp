/*
 * Plays one network video at a time under an LTIJKMediaPlayerControl overlay and moves itself
 * between its place in the window and full screen. playSourceAtIndex() replaces the player,
 * observes its notifications and hands it to the overlay; presses and seeks come back through the
 * actions wired in setUpMediaControl(). Full screen is recorded twice: the overlay's flag decides
 * whether entering or leaving has anything to do, and this view's fullScreenMode_ whether a device
 * turn is followed. dismiss() ends player and overlay and removes the view.
 */
#include "player/LTIJKMediaPlayerView.h"

#include <numbers>

#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/base/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

using platform::Control;
using platform::NetworkVideoPlayer;
using platform::NotificationCenter;
using platform::Rect;
using platform::Transform;

namespace {

// Given to the overlay and to the player's view, so that both follow this view's bounds.
constexpr unsigned kFlexibleSize =
    platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight;

}  // namespace

// setUp() needs the shared owner to exist for its weak references, so it runs after construction.
std::shared_ptr<LTIJKMediaPlayerView> LTIJKMediaPlayerView::initWithFrame(const Rect& frame) {
  auto view = std::make_shared<LTIJKMediaPlayerView>(frame);
  view->setUp();
  return view;
}

LTIJKMediaPlayerView::LTIJKMediaPlayerView(const Rect& frame) : View(frame) {
  setBackgroundColor(platform::Color::black());
}

LTIJKMediaPlayerView::~LTIJKMediaPlayerView() {
  auto& center = NotificationCenter::defaultCenter();
  // Observers are registered under this view's address. The player's are also kept by id, so that
  // dropPlayer() can remove them and leave the others.
  center.removeObserversOf(this);
  for (auto id : playerObservers_) center.removeObserver(id);
  // Its view goes with this view's subviews.
  if (player_) player_->shutdown();
}

void LTIJKMediaPlayerView::setUp() {
  setUpMediaControl();
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(platform::Device::kOrientationDidChangeNotification, this,
                     [weak](const platform::Notification&) {
                       if (auto self = weak.lock()) self->orientationDidChange();
                     });
  // The flag is read when the notice arrives, so a later change to it counts. setUp() registers
  // nothing that resumes playback afterwards.
  center.addObserver(platform::Application::kDidEnterBackgroundNotification, this,
                     [weak](const platform::Notification&) {
                       auto self = weak.lock();
                       if (self && self->pauseInBackground_ && self->player_) {
                         self->player_->pause();
                       }
                     });
}

// Creates the overlay on first use, so the title and panel setters can rely on it. Creation alone
// neither adds it to this view nor wires its buttons; setUpMediaControl() does both.
const std::shared_ptr<LTIJKMediaPlayerControl>& LTIJKMediaPlayerView::mediaControl() {
  if (!mediaControl_) mediaControl_ = LTIJKMediaPlayerControl::init();
  return mediaControl_;
}

void LTIJKMediaPlayerView::setUpMediaControl() {
  auto control = mediaControl();
  control->setFrame(bounds());
  control->setAutoresizingMask(kFlexibleSize);
  // Out of full screen only the bottom panel and the close button show.
  control->setHideTopPanel(true);
  addSubview(control);
  auto shown = YQScreenMakers::currentDisplayController();
  if (shown && shown->className() == kReadingCircleScreen) {
    control->backButton()->setImage(platform::Image::named("pl-video-player-backclose"));
  }
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  // This view owns the overlay and thereby its controls, so the targets hold the view weakly to
  // avoid a cycle.
  auto wire = [weak](Control& control, unsigned events, void (LTIJKMediaPlayerView::*action)()) {
    control.addTarget(
        [weak, action](Control&) {
          if (auto self = weak.lock()) ((*self).*action)();
        },
        events);
  };
  wire(*control->backButton(), platform::ControlEventTouchUpInside,
       &LTIJKMediaPlayerView::leaveFullScreen);
  wire(*control->playButton(), platform::ControlEventTouchUpInside,
       &LTIJKMediaPlayerView::playAction);
  wire(*control->closeButton(), platform::ControlEventTouchUpInside,
       &LTIJKMediaPlayerView::dismiss);
  // The seek happens when the finger lifts, inside the slider or out. During the drag only the
  // overlay's elapsed time follows the thumb.
  wire(*control->mediaProgressSlider(),
       platform::ControlEventTouchUpInside | platform::ControlEventTouchUpOutside,
       &LTIJKMediaPlayerView::seekAction);
  wire(*control->fullScrButton(), platform::ControlEventTouchUpInside,
       &LTIJKMediaPlayerView::enterFullScreen);
}

// No title leaves the label blank, while videoTitle_ still tells a missing title from an empty
// one.
void LTIJKMediaPlayerView::setVideoTitle(std::optional<std::string> title) {
  videoTitle_ = std::move(title);
  mediaControl()->titleLabel()->setText(videoTitle_.value_or(""));
}

void LTIJKMediaPlayerView::setHideTopPanel(bool hide) {
  hideTopPanel_ = hide;
  mediaControl()->setHideTopPanel(hide);
}

void LTIJKMediaPlayerView::setHideBottomPanel(bool hide) {
  hideBottomPanel_ = hide;
  mediaControl()->setHideBottomPanel(hide);
}

void LTIJKMediaPlayerView::setHideCloseButton(bool hide) {
  hideCloseButton_ = hide;
  mediaControl()->setHideCloseButton(hide);
}

void LTIJKMediaPlayerView::setFullScreenMode(bool fullScreen) {
  // Setting the flag first does not block the call below, because enterFullScreen() and
  // leaveFullScreen() test the overlay's flag instead.
  fullScreenMode_ = fullScreen;
  if (fullScreen) {
    enterFullScreen();
  } else {
    leaveFullScreen();
  }
}

void LTIJKMediaPlayerView::playSourceAtIndex(long index) {
  // A refused request leaves the current player running: no sources, an index out of range (2 with
  // two sources, for instance), no address, or the address already in url_.
  if (sources_.empty() || index < 0 || index >= static_cast<long>(sources_.size())) return;
  const auto& address = sources_[static_cast<std::size_t>(index)].sourceURL;
  if (!address || address->empty() || address == url_) return;
  // The old player is shut down first, so two never play at once and playerObservers_ starts empty
  // for the new one.
  dropPlayer();
  url_ = address;
  // Played at its own address: an https source stays on https.
  player_ = NetworkVideoPlayer::withContentURL(*address);
  player_->view()->setFrame(bounds());
  player_->view()->setAutoresizingMask(kFlexibleSize);
  player_->view()->setContentMode(platform::ContentMode::ScaleAspectFit);
  player_->setShouldAutoplay(shouldAutoplay_);
  if (!player_->isPlaying()) player_->prepareToPlay();
  observePlayer();
  auto control = mediaControl();
  control->setDelegatePlayer(player_);
  // The indicator runs until a playable, prepared or finished notice stops it.
  control->startLoading();
  addSubview(player_->view());
  // The player's view has just been added on top and would cover the controls.
  bringSubviewToFront(control);
}

// The observers go first, so nothing posted during shutdown() reaches this view. With no player
// only the observer ids are cleared. url_ keeps its value.
void LTIJKMediaPlayerView::dropPlayer() {
  auto& center = NotificationCenter::defaultCenter();
  for (auto id : playerObservers_) center.removeObserver(id);
  playerObservers_.clear();
  if (!player_) return;
  player_->shutdown();
  player_->view()->removeFromSuperview();
  player_.reset();
}

void LTIJKMediaPlayerView::observePlayer() {
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  // Used only for comparison, never dereferenced. The match with player_ below also assures the
  // reactions that player_ is not null.
  const void* player = player_.get();
  auto& center = NotificationCenter::defaultCenter();
  auto observe =
      [&](const char* name,
          std::function<void(LTIJKMediaPlayerView&, const platform::Notification&)> reaction) {
        playerObservers_.push_back(center.addObserver(
            name, this, [weak, player, reaction](const platform::Notification& n) {
              auto self = weak.lock();
              // Only the current player's notices: another view's player is not ours.
              if (self && n.objectPointer() == player && self->player_.get() == player) {
                reaction(*self, n);
              }
            }));
      };
  observe(
      NetworkVideoPlayer::kLoadStateDidChangeNotification,
      [](LTIJKMediaPlayerView& self, const platform::Notification&) { self.loadStateDidChange(); });
  observe(NetworkVideoPlayer::kPlaybackDidFinishNotification,
          [](LTIJKMediaPlayerView& self, const platform::Notification& n) {
            self.playbackDidFinish(n);
          });
  observe(NetworkVideoPlayer::kPreparedToPlayDidChangeNotification,
          [](LTIJKMediaPlayerView& self, const platform::Notification&) {
            self.mediaControl()->stopLoading();
          });
}

void LTIJKMediaPlayerView::loadStateDidChange() {
  const unsigned state = player_->loadState();
  // The state is a set of bits. Playable wins over stalled if both are set, and with none of these
  // bits the indicator stays as it is.
  if (state &
      (NetworkVideoPlayer::LoadStatePlaythroughOK | NetworkVideoPlayer::LoadStatePlayable)) {
    mediaControl()->stopLoading();
  } else if (state & NetworkVideoPlayer::LoadStateStalled) {
    mediaControl()->startLoading();
  }
}

void LTIJKMediaPlayerView::playbackDidFinish(const platform::Notification& notification) {
  mediaControl()->stopLoading();
  const auto& info = notification.userInfo;
  // The type checks come before get<int>(), so a notice without a usable reason gives -1 instead
  // of an exception.
  const int reason = info.is_object() && info.contains(NetworkVideoPlayer::kFinishReasonKey) &&
                             info.at(NetworkVideoPlayer::kFinishReasonKey).is_number_integer()
                         ? info.at(NetworkVideoPlayer::kFinishReasonKey).get<int>()
                         : -1;
  if (reason == static_cast<int>(NetworkVideoPlayer::FinishReason::PlaybackError)) {
    YQTool::showMessage("视频加载出错!");
  } else if (reason == static_cast<int>(NetworkVideoPlayer::FinishReason::PlaybackEnded)) {
    // Back to the start, so the next play begins from there.
    player_->setCurrentPlaybackTime(0);
  }
}

void LTIJKMediaPlayerView::playAction() {
  auto control = mediaControl();
  if (player_) {
    // The button's selected state decides, so a press does what its image shows even if the player
    // has changed since the last refresh. The refresh at the end brings the button up to date at
    // once and restarts polling.
    if (control->playButton()->isSelected()) {
      player_->pause();
      control->stopLoading();
    } else {
      player_->play();
    }
  }
  control->refreshMediaControl();
}

void LTIJKMediaPlayerView::seekAction() {
  // The slider's maximum is the duration in seconds, so its value needs no conversion.
  if (player_) player_->setCurrentPlaybackTime(mediaControl()->mediaProgressSlider()->value());
}

// Called inside the animation blocks, so the content is resized along with this view. It reads
// mediaControl_ directly so as not to create an overlay.
void LTIJKMediaPlayerView::fitContentToBounds() {
  if (player_) player_->view()->setFrame(bounds());
  if (mediaControl_) mediaControl_->setFrame(bounds());
}

void LTIJKMediaPlayerView::enterFullScreen() {
  auto control = mediaControl();
  if (control->fullScreenMode()) return;
  platform::Application::shared().setStatusBarHidden(true, true);
  // Saved only after the check above: a second call in full screen would otherwise overwrite the
  // window geometry that leaveFullScreen() restores.
  origenalBounds_ = bounds();
  origenalCenter_ = center();
  fullScreenMode_ = true;
  control->setFullScreenMode(true);
  const auto screen = platform::Display::main().bounds().size;
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  View::animate(kFullScreenDuration, [weak, screen] {
    auto self = weak.lock();
    if (!self) return;
    self->setBounds({0, 0, screen.width, screen.height});
    platform::Point middle{screen.width / 2, screen.height / 2};
    // The centre is set in the parent's coordinates, while the middle of the screen is in the
    // window's. For a 375 by 667 screen the middle is (187.5, 333.5); in a parent that starts 100
    // lower it becomes (187.5, 233.5).
    if (auto parent = self->superview()) middle = parent->convertPointFrom(middle, nullptr);
    self->setCenter(middle);
    self->fitContentToBounds();
  });
}

void LTIJKMediaPlayerView::leaveFullScreen() {
  auto control = mediaControl();
  if (!control->fullScreenMode()) return;
  fullScreenMode_ = false;
  platform::Application::shared().setStatusBarHidden(false, true);
  control->setFullScreenMode(false);
  // The overlay is invisible while the view shrinks and fades back in from the completion below,
  // so its controls are not seen being squeezed.
  control->setAlpha(0);
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  View::animate(
      kFullScreenDuration,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Undoes a turn made by orientationDidChange(); the saved bounds and centre describe the
        // view without one.
        self->setTransform(Transform::identity());
        self->setBounds(self->origenalBounds_);
        self->setCenter(self->origenalCenter_);
        self->fitContentToBounds();
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self || !self->mediaControl_) return;
        auto overlay = self->mediaControl_;
        overlay->setHidden(false);
        View::animate(kFullScreenDuration, [overlay] { overlay->setAlpha(1); });
      });
  if (backButtonAction_) {
    // The copy keeps the function alive while it runs, even if it replaces backButtonAction_. It
    // is called as the animation starts, and on each real exit from full screen, whether by the
    // back button, setFullScreenMode(false) or dismiss().
    auto action = backButtonAction_;
    action();
  }
}

// Turns the view itself and counts on the display bounds staying upright. On a 375 by 667 screen a
// landscape turn gives bounds of 667 by 375, which cover the screen once rotated by a quarter. The
// centre needs no change, since enterFullScreen() has put it in the middle.
void LTIJKMediaPlayerView::orientationDidChange() {
  if (!fullScreenMode_) return;
  const auto screen = platform::Display::main().bounds().size;
  Transform turn;
  Rect newBounds;
  switch (platform::Device::current().orientation()) {
    case platform::DeviceOrientation::LandscapeLeft:
      turn = Transform::rotation(std::numbers::pi / 2);
      newBounds = {0, 0, screen.height, screen.width};
      break;
    case platform::DeviceOrientation::LandscapeRight:
      turn = Transform::rotation(-std::numbers::pi / 2);
      newBounds = {0, 0, screen.height, screen.width};
      break;
    case platform::DeviceOrientation::Portrait:
      newBounds = {0, 0, screen.width, screen.height};
      break;
    // Other orientations, such as lying flat, keep the last turn.
    default:
      return;
  }
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  View::animate(kTurnDuration, [weak, turn, newBounds] {
    auto self = weak.lock();
    if (!self) return;
    self->setTransform(turn);
    self->setBounds(newBounds);
    self->fitContentToBounds();
  });
}

void LTIJKMediaPlayerView::dismiss() {
  // Leaving full screen first brings the status bar back and runs the back button's action.
  if (mediaControl()->fullScreenMode()) leaveFullScreen();
  std::weak_ptr<LTIJKMediaPlayerView> weak =
      std::static_pointer_cast<LTIJKMediaPlayerView>(shared_from_this());
  View::animate(
      kDismissDuration,
      [weak] {
        if (auto self = weak.lock()) self->setAlpha(0);
      },
      [weak](bool) {
        // The strong reference held here keeps the view alive to the end of the block, even if its
        // superview held the last other one. If the view is gone already, its destructor has shut
        // the player down.
        auto self = weak.lock();
        if (!self) return;
        self->dropPlayer();
        if (self->mediaControl_) {
          self->mediaControl_->setDelegatePlayer(nullptr);
          self->mediaControl_->removeFromSuperview();
        }
        self->mediaControl_.reset();
        self->removeFromSuperview();
      });
}
