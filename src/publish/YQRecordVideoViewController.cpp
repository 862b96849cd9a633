/*
 * Records a short video, plays it back for review and saves it to the photo library. The panel
 * holds the progress and calls back for its buttons, while the recorder reports when a take
 * begins, ends or has its file finished, and each of these leads to a redraw from the current
 * progress. A serial session queue orders the permission answer, the camera start and the observer
 * clean-up, and work on the views goes back to the main queue. A finished take is loaded into a
 * player that covers the live preview, until it is discarded or accepted. Accepting it saves a
 * copy and then passes the file and its duration to the delegate.
 */
#include "publish/YQRecordVideoViewController.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQAccessAlert.h"
#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "publish/YQDurationText.h"

using platform::AuthorizationStatus;
using platform::Color;
using platform::Image;
using platform::MainQueue;
using enum YQRecordPanel::Progress;

namespace {
// How long the record button stays disabled after the cameras are swapped.
constexpr double kSwitchLockSeconds = 1;
}  // namespace

YQRecordVideoViewController::YQRecordVideoViewController() = default;

YQRecordVideoViewController::~YQRecordVideoViewController() {
  // The notification centre is given a raw pointer to this screen as the observer, so the
  // registration must not outlive it.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  // A periodic observer has to be removed from the very player it was added to, while that player
  // still exists.
  if (avPlayer_ && periodicObserver_) avPlayer_->removeTimeObserver(*periodicObserver_);
}

std::shared_ptr<YQRecordVideoViewController> YQRecordVideoViewController::self() {
  return std::static_pointer_cast<YQRecordVideoViewController>(shared_from_this());
}

// One fixed path serves the recorder, the player, the photo library and the delegate, so a new
// take is written to the same path as the one before. Being static, it can be used in callbacks
// that hold no screen.
std::filesystem::path YQRecordVideoViewController::videoURL() {
  return platform::Folders::temporary() / "sywvideo.mp4";
}

std::string YQRecordVideoViewController::formatDurationString(double seconds) {
  return yq_durationText(seconds);
}

const std::shared_ptr<YQVideoRecorder>& YQRecordVideoViewController::recorder() {
  // Created on first use, which is in setupViews() when the preview layer is fetched. It cannot be
  // moved to the constructor, because self() needs a shared owner.
  if (!recorder_) {
    recorder_ = YQVideoRecorder::initWithOutputFilePath(videoURL(), {480, 480});
    recorder_->setDelegate(self());
  }
  return recorder_;
}

void YQRecordVideoViewController::viewDidLoad() {
  // The order matters: setupViews() makes panel_, which initial() then writes to. initial() in
  // turn makes the session queue that viewWillAppear() uses.
  setupViews();
  initial();
}

// Runs at every appearance, since viewDidDisappear() takes the end-of-playback observer away and
// it has to be registered again.
void YQRecordVideoViewController::viewWillAppear(bool) { checkCameraAuthorizeStatus(); }

void YQRecordVideoViewController::viewWillDisappear(bool) {
  platform::Application::shared().setStatusBarHidden(false, false);
}

void YQRecordVideoViewController::viewDidDisappear(bool) {
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // Going through the session queue and then the main queue puts the removal behind any
  // registration that checkCameraAuthorizeStatus() queued earlier. Removing at once could come
  // before that registration and leave it in place.
  sessionQueue_->async([weak] {
    MainQueue::shared().async([weak] {
      auto screen = weak.lock();
      // Observers are registered only when the setup result is 0, so otherwise there is nothing to
      // remove.
      if (screen && screen->setupResult_ == 0) {
        platform::NotificationCenter::defaultCenter().removeObserversOf(screen.get());
      }
    });
  });
  stopTimer();
}

void YQRecordVideoViewController::viewDidLayoutSubviews() {
  // The preview layer is not a view and has no constraints, so its frame is copied from its host
  // after each layout. Reading recorder_ directly avoids creating a recorder just for a layout.
  if (recorder_) recorder_->previewLayer()->setFrame(videoPreview_->bounds());
}

// ---- Views

void YQRecordVideoViewController::setupViews() {
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // Turns a method into a plain callback that holds the screen weakly and does nothing once it is
  // gone. action() below wraps the same for buttons, whose handlers are passed the control.
  auto step = [weak](void (YQRecordVideoViewController::*method)()) {
    return [weak, method] {
      if (auto screen = weak.lock()) (screen.get()->*method)();
    };
  };
  auto action = [step](void (YQRecordVideoViewController::*method)()) {
    return [run = step(method)](platform::Control&) { run(); };
  };
  // The panel comes first because its record, discard and accept buttons and its hint are placed
  // among the views below.
  panel_ =
      YQRecordPanel::make({.startImage = "write-record-video-start",
                           .progressImage = "write-record-progress",
                           .doneImage = "write-record-done",
                           .stateImageInFront = true,
                           .hintFontSize = 15,
                           .discardQuestion = "您确定放弃当前视频吗？"},
                          {.tapped = nullptr,
                           .startRecording = step(&YQRecordVideoViewController::startRecording),
                           .stopRecording = step(&YQRecordVideoViewController::stopRecording),
                           .play = step(&YQRecordVideoViewController::play),
                           .pause = step(&YQRecordVideoViewController::pause),
                           .discard = step(&YQRecordVideoViewController::discard),
                           .accept = step(&YQRecordVideoViewController::doneAction)},
                          self());
  platform::Application::shared().setStatusBarHidden(true);
  if (auto nav = navigationController()) {
    nav->navigationBar()->setBarTintColor(Color::rgb(242, 130, 162));
  }
  cancelItem_ = YQRecordPanel::makeCloseItem(step(&YQRecordVideoViewController::dismissAction));
  navigationItem()->setLeftBarButtonItem(cancelItem_);

  cameraButton_ = platform::Button::make();
  cameraButton_->setName("camera switch");
  auto switchImage = Image::named("write-record-camera-switch");
  cameraButton_->setImage(switchImage);
  // A custom view in the bar gets its size from this frame; without the image the size falls back
  // to an empty one.
  cameraButton_->setFrame({{0, 0}, switchImage ? switchImage->size() : platform::Size{}});
  cameraButton_->addTarget(action(&YQRecordVideoViewController::switchCamera),
                           platform::ControlEventTouchUpInside);
  navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withCustomView(cameraButton_));

  auto root = view();
  root->setBackgroundColor(Color::black());
  const double width = platform::Display::main().size().width;

  videoPreview_ = std::make_shared<platform::View>();
  root->addSubview(videoPreview_);
  auto preview = recorder()->previewLayer();
  preview->setVideoGravity(platform::VideoGravity::ResizeAspectFill);
  // Index 0 puts the camera picture beneath whatever else the view's layer holds.
  videoPreview_->layer().insertSublayer(preview, 0);
  playerView_ = std::make_shared<YQWriteRecordVideoPlayerView>();
  playerView_->setVideoGravity(platform::VideoGravity::ResizeAspectFill);
  root->addSubview(playerView_);

  bottomView_ = std::make_shared<platform::View>();
  bottomView_->setBackgroundColor(Color::rgb(183, 96, 118));
  root->addSubview(bottomView_);

  dateLabel_ = std::make_shared<platform::Label>();
  dateLabel_->setFont(platform::Font::system(15));
  dateLabel_->setTextColor(Color::white());
  dateLabel_->setText("00:00");
  reminderLabel_ = std::make_shared<platform::Label>();
  reminderLabel_->setFont(platform::Font::system(14));
  reminderLabel_->setTextColor(Color::rgb(254, 177, 197));
  reminderLabel_->setText("最长可录制5分钟");
  for (const platform::ViewPtr& child :
       {platform::ViewPtr(panel_->recordButton()), platform::ViewPtr(dateLabel_),
        platform::ViewPtr(panel_->hintView()), platform::ViewPtr(panel_->discardButton()),
        platform::ViewPtr(panel_->acceptButton()), platform::ViewPtr(reminderLabel_)}) {
    bottomView_->addSubview(child);
  }

  auto top = topLayoutGuide();
  videoPreview_->makeConstraints([top, width](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    // The preview is a square as wide as the screen. The player view is pinned to the same edges,
    // so live picture and playback take turns in one place.
    make.height().equalTo(width);
  });
  auto previewView = videoPreview_;
  playerView_->makeConstraints(
      [previewView](platform::ConstraintMaker& make) { make.edges().equalTo(previewView); });
  bottomView_->makeConstraints([previewView](platform::ConstraintMaker& make) {
    make.top().equalTo(previewView->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
  });
  reminderLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.bottom().equalTo(0).offset(-25);
  });
  auto limit = reminderLabel_;
  // Narrow screens get a smaller gap: 22 points at a width of 320, 40 from 375 up.
  const double aboveLimit = width < 375 ? 22 : 40;
  auto button = panel_->recordButton();
  button->makeConstraints([limit, aboveLimit](platform::ConstraintMaker& make) {
    make.width().equalTo(80);
    make.height().equalTo(80);
    make.centerX().equalTo(0);
    make.bottom().equalTo(limit->topAnchor()).offset(-aboveLimit);
  });
  dateLabel_->makeConstraints([button](platform::ConstraintMaker& make) {
    make.centerX().equalTo(button);
    make.bottom().equalTo(button->topAnchor()).offset(-10);
  });
  // Called once the record button has its constraints, as the panel's other controls are placed
  // relative to it.
  panel_->layoutAroundRecordButton(70);

  panel_->discardButton()->setHidden(true);
  panel_->acceptButton()->setHidden(true);
  dateLabel_->setHidden(true);
  playerView_->setHidden(true);
  // Stays disabled until checkCameraAuthorizeStatus() has started the camera, so no take can be
  // asked for before that.
  button->setEnabled(false);
  updateProgressView();
}

// Redraws from the current progress without changing it, so callers set a new progress first.
void YQRecordVideoViewController::updateProgressView() {
  panel_->show();
  // This relies on the order of the enumerators: the switch is open up to and including Recording,
  // and closed for the later states of review.
  cameraButton_->setEnabled(progress() <= Recording);
  dateLabel_->setHidden(progress() == Ready);
}

// ---- Camera permission and start

void YQRecordVideoViewController::initial() {
  panel_->setProgress(Ready);
  recordingSuccess_ = false;
  // 0 means the camera may be used, 1 that access was refused. checkCameraAuthorizeStatus() reads
  // it on the session queue.
  setupResult_ = 0;
  sessionQueue_ = std::make_shared<platform::SerialQueue>("com.syw.recordVideo");
  switch (platform::Permissions::shared().camera()) {
    case AuthorizationStatus::Authorized:
      break;
    case AuthorizationStatus::Denied:
    case AuthorizationStatus::Restricted:
      setupResult_ = 1;
      break;
    case AuthorizationStatus::NotDetermined: {
      // While the question is open the queue is held, so the check queued by viewWillAppear()
      // waits for the answer instead of reading the provisional 0.
      sessionQueue_->suspend();
      // The callback holds the queue itself, so it is resumed even if the screen has gone by the
      // time the user answers.
      auto queue = sessionQueue_;
      std::weak_ptr<YQRecordVideoViewController> weak = self();
      platform::Permissions::shared().requestCamera([weak, queue](bool granted) {
        if (auto screen = weak.lock()) {
          // Written before resume(), so the waiting check sees the refusal.
          if (!granted) screen->setupResult_ = 1;
        }
        queue->resume();
      });
      break;
    }
  }
}

void YQRecordVideoViewController::checkCameraAuthorizeStatus() {
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // The explicit this-> is needed, because the local variable hides the method of the same name.
  // The block then holds the recorder strongly for as long as it runs.
  auto recorder = this->recorder();
  sessionQueue_->async([weak, recorder] {
    int result = 1;
    if (auto screen = weak.lock())
      result = screen->setupResult_;
    else
      return;
    // Without access the camera is not started and the record button stays disabled; the user is
    // shown where to allow it.
    if (result != 0) {
      MainQueue::shared().async([weak] {
        if (auto screen = weak.lock()) screen->showPermissionAlert();
      });
      return;
    }
    MainQueue::shared().async([weak] {
      auto screen = weak.lock();
      if (!screen) return;
      // Removing the earlier registration first keeps repeated appearances from adding a second
      // one, which would handle each end of playback twice.
      platform::NotificationCenter::defaultCenter().removeObserversOf(
          screen.get(), platform::PlayerItem::kDidPlayToEndNotification);
      platform::NotificationCenter::defaultCenter().addObserver(
          platform::PlayerItem::kDidPlayToEndNotification, screen.get(),
          [weak](const platform::Notification& note) {
            auto screen = weak.lock();
            // The notification is not tied to one item, so the pointer is compared to ignore the
            // end of any item but the current one.
            if (screen && screen->avPlayerItem_ &&
                note.objectPointer() == screen->avPlayerItem_.get()) {
              screen->playerItemDidReachEnd();
            }
          });
    });
    // Starting the camera can take a while, so it is done here on the session queue and not on the
    // main queue.
    recorder->startRunning();
    MainQueue::shared().async([weak] {
      auto screen = weak.lock();
      if (!screen) return;
      // Queued only after startRunning() has returned. switchCamera() checks this flag before it
      // enables the record button again.
      screen->captureStarted_ = true;
      screen->panel_->recordButton()->setEnabled(true);
    });
  });
}

void YQRecordVideoViewController::showPermissionAlert() {
  auto alert = YQAccessAlert::make("请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
  present(alert, true);
}

// ---- Buttons

void YQRecordVideoViewController::startRecording() { recorder()->startRecording(); }

void YQRecordVideoViewController::stopRecording() {
  recorder()->stopRecording();
  // The counter stops at once, while the progress moves to Recorded only when the recorder reports
  // the end.
  stopTimer();
}

void YQRecordVideoViewController::play() {
  // Like pause(), this leaves the progress as it finds it and only redraws. Without a prepared
  // player the user gets a message instead of playback.
  updateProgressView();
  if (avPlayer_) {
    avPlayer_->play();
  } else {
    YQTool::showMessage("保存失败，视频不可播放");
  }
}

void YQRecordVideoViewController::pause() {
  updateProgressView();
  if (avPlayer_) avPlayer_->pause();
}

void YQRecordVideoViewController::switchCamera() {
  // Blocks a new take during the swap. The button comes back after the delay only if the camera
  // has started; otherwise the start itself enables it.
  panel_->recordButton()->setEnabled(false);
  recorder()->swapFrontAndBackCameras();
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  MainQueue::shared().after(kSwitchLockSeconds, [weak] {
    auto screen = weak.lock();
    if (screen && screen->captureStarted_) screen->panel_->recordButton()->setEnabled(true);
  });
}

void YQRecordVideoViewController::dismissAction() {
  recorder()->stopRunning();
  YQRecordPanel::close(*this);
}

void YQRecordVideoViewController::discard() {
  // Set before the redraw at the end, which then hides the counter and opens the camera switch
  // again. In between the player is released and the live preview takes its place back.
  panel_->setProgress(Ready);
  dropPlayer();
  currentTime_ = 0;
  dateLabel_->setText("00:00");
  videoPreview_->setHidden(false);
  playerView_->setHidden(true);
  updateProgressView();
}

void YQRecordVideoViewController::doneAction() {
  // Set from the recorder's file report: a take that ended with an error can be reviewed or
  // discarded, but not accepted.
  if (!recordingSuccess_) {
    auto alert = platform::AlertController::make("视频未录制成功", std::nullopt);
    alert->addAction(
        platform::AlertAction::make("确定", platform::AlertActionStyle::Cancel, nullptr));
    present(alert, true);
    return;
  }
  // The close button is locked so that the screen is not dismissed in the middle of a save;
  // finishSave() unlocks it whatever the outcome.
  cancelItem_->setEnabled(false);
  if (avPlayer_) avPlayer_->pause();
  auto hud = platform::ProgressHUD::showAdded(view(), true);
  hud->label()->setText("视频保存中");
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // Kept as a closure because it runs either at once or after the permission answer. It captures
  // only a weak pointer, so the file is still saved if the screen goes away.
  auto save = [weak] {
    platform::PhotoLibrary::shared().saveVideoAtFileURL(
        videoURL(),
        [weak](bool success, const std::optional<platform::Error>&, const std::string&) {
          MainQueue::shared().async([weak, success] {
            if (auto screen = weak.lock()) screen->finishSave(success);
          });
        });
  };
  // The phone asks for the photo library the first time something is saved there.
  if (platform::PhotoLibrary::authorizationStatus() == AuthorizationStatus::NotDetermined) {
    // The answer is not examined here: the save is tried in either case, and a refusal shows up as
    // a failed save in finishSave().
    platform::PhotoLibrary::requestAuthorization([save](AuthorizationStatus) { save(); });
  } else {
    save();
  }
}

void YQRecordVideoViewController::finishSave(bool saved) {
  cancelItem_->setEnabled(true);
  auto hud = platform::ProgressHUD::hudFor(view());
  if (hud) {
    hud->setMode(platform::ProgressHUDMode::Text);
    // The file stays in the temporary folder, so the record goes on even when the copy failed.
    hud->label()->setText(saved ? "视频已保存到相册" : "视频未能保存到相册");
  }
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // The result text stays readable for one second before the screen reports to its delegate.
  MainQueue::shared().after(1, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    platform::ProgressHUD::hideFor(screen->view(), true);
    // Read from the file, as currentTime_ counts only whole seconds of the clock and may differ
    // from the real length.
    const double duration = platform::MovieAsset::assetWithURL(videoURL())->durationSeconds();
    if (auto delegate = screen->delegate_.lock()) {
      // Reached after a failed copy as well, since the delegate is given the temporary file and
      // not the one in the photo library.
      delegate->didRecordVideoViewController(*screen, videoURL(), formatDurationString(duration));
    }
  });
}

// ---- Recording counter

void YQRecordVideoViewController::startTimer() {
  // Stopping first means a second start replaces the running clock instead of adding to it, and
  // the count begins again at zero.
  stopTimer();
  currentTime_ = 0;
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  panel_->startClock(1, [weak] {
    if (auto screen = weak.lock()) screen->timerTick();
  });
}

void YQRecordVideoViewController::stopTimer() { panel_->stopClock(); }

void YQRecordVideoViewController::timerTick() {
  // A tick that arrives after the progress has moved on must not change the label, which by then
  // shows the playback time.
  if (progress() != Recording) return;
  currentTime_ += 1;
  dateLabel_->setText(formatDurationString(currentTime_));
  // At the limit the take is ended just as stopRecording() does it, so the recorder's reports
  // follow the same path as after a tap.
  if (currentTime_ >= kMaxDuration) {
    recorder()->stopRecording();
    stopTimer();
  }
}

// ---- Recorder reports

void YQRecordVideoViewController::recorderDidBeginRecording(YQVideoRecorder&) {
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // The view work is passed to the main queue, whichever queue the report comes on.
  MainQueue::shared().async([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->startTimer();
    screen->updateProgressView();
  });
}

void YQRecordVideoViewController::recorderDidEndRecording(YQVideoRecorder&) {
  // The progress is set before the redraw, which shows the take's buttons and closes the camera
  // switch.
  panel_->setProgress(Recorded);
  updateProgressView();
}

void YQRecordVideoViewController::recorder(YQVideoRecorder&, const std::filesystem::path&,
                                           const std::optional<platform::Error>& error) {
  // The player is prepared on every file report; recordingSuccess_ then decides whether
  // doneAction() accepts the take.
  prepareForPlay();
  recordingSuccess_ = !error;
  // If the progress is already back at Ready, the take was discarded and a late error must not
  // bring its buttons back.
  if (error && (progress() == Recording || progress() == Recorded)) {
    // No end report follows a failure: show the take's buttons, so it can be discarded.
    stopTimer();
    panel_->setProgress(Recorded);
    updateProgressView();
  }
}

// ---- Review

void YQRecordVideoViewController::prepareForPlay() {
  // The previous player goes first, so its periodic observer is removed from the player it belongs
  // to before avPlayer_ is replaced.
  dropPlayer();
  // The path alone has no scheme, so it is added to make a URL.
  avPlayerItem_ = platform::PlayerItem::withURL("file://" + videoURL().string());
  avPlayer_ = platform::Player::withItem(avPlayerItem_);
  videoPreview_->setHidden(true);
  playerView_->setHidden(false);
  playerView_->setPlayer(avPlayer_);
  // The number is of no use; the pointer serves as the token for both observations below, and
  // dropPlayer() resets it.
  playerObservation_ = std::make_shared<int>(0);
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  avPlayerItem_->status.observe(playerObservation_, [weak](platform::PlayerItem::Status status,
                                                           platform::PlayerItem::Status) {
    auto screen = weak.lock();
    if (screen && status == platform::PlayerItem::Status::ReadyToPlay) {
      // The duration can be relied on only once the item is ready, so the label and the periodic
      // observer wait for this status.
      screen->initPlaySliderTimer();
    }
  });
  avPlayer_->status.observe(playerObservation_,
                            [](platform::Player::Status status, platform::Player::Status) {
                              if (status != platform::Player::Status::ReadyToPlay) {
                                YQTool::showMessage("当前视频资源不可播放");
                              }
                            });
}

void YQRecordVideoViewController::initPlaySliderTimer() {
  dateLabel_->setText("00:00");
  const double duration = avPlayerItem_ ? avPlayerItem_->duration() : NAN;
  // An unknown duration is not finite, and then the label stays at 00:00 and no observer is added.
  if (!std::isfinite(duration)) return;
  dateLabel_->setText(formatDurationString(duration));
  std::weak_ptr<YQRecordVideoViewController> weak = self();
  // The item may become ready more than once; without this a second observer would be left on the
  // player with no way to remove it.
  if (periodicObserver_) avPlayer_->removeTimeObserver(*periodicObserver_);
  periodicObserver_ = avPlayer_->addPeriodicTimeObserver(1, [weak](double) {
    if (auto screen = weak.lock()) screen->syncPlaySlider();
  });
}

void YQRecordVideoViewController::syncPlaySlider() {
  if (!avPlayer_ || !avPlayerItem_) return;
  const double duration = avPlayerItem_->duration();
  if (!std::isfinite(duration)) return;
  const double position = avPlayer_->currentTime();
  dateLabel_->setText(
      formatDurationString(avPlayer_->rate() == 0 && position == 0 ? duration : position));
}

void YQRecordVideoViewController::dropPlayer() {
  // With no player there is nothing to undo, so discard() and prepareForPlay() can call this
  // without checking.
  if (!avPlayer_) return;
  avPlayer_->pause();
  // Has to come before avPlayer_ is reset, since the observer can be removed only through its
  // player. The token is cleared next, so that it is not used on the following player.
  if (periodicObserver_) avPlayer_->removeTimeObserver(*periodicObserver_);
  periodicObserver_.reset();
  playerObservation_.reset();
  playerView_->setPlayer(nullptr);
  avPlayer_.reset();
  avPlayerItem_.reset();
}

void YQRecordVideoViewController::playerItemDidReachEnd() {
  // Rewinding lets the next tap on play start from the beginning, and at position 0 with the
  // player at rest syncPlaySlider() shows the full length again.
  if (avPlayer_) avPlayer_->seekTo(0);
  panel_->setProgress(Paused);
  updateProgressView();
}
