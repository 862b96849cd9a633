/*
 * Runs the recording screen: the panel's button moves a take through recording, stopping, playback
 * and pausing, and the panel calls back into the step methods here. The recorder writes a PCM
 * file, startTimer() creates the converter that encodes it in the background, and stopRecord()
 * later signals that converter to finish. On done, doneAction() waits off the main queue for the
 * job and finishDone() hands the MP3 path to the delegate. Much of the code branches on the
 * panel's progress, which changes before a step runs. Delayed callbacks hold the screen weakly, so
 * they do not keep it alive after leaving.
 */
#include "publish/YQRecordAudioViewController.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQAccessAlert.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "publish/YQDurationText.h"
#include "publish/YQMainClockPause.h"

using platform::Color;
using platform::Image;
using enum YQRecordPanel::Progress;

namespace {
const Color kBackground = Color::rgb(131, 196, 230);
constexpr double kTimerInterval = 0.8;
constexpr double kStopSignalDelay = 2;
constexpr double kDoneCheckInterval = 0.1;

// Creates the folder on first use. Failures are only logged and the path is returned regardless,
// so a caller learns of a missing folder when it opens a file there.
std::filesystem::path audioFolder() {
  const auto folder = platform::Folders::documents() / "audio";
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    if (!std::filesystem::create_directories(folder, error)) {
      platform::Log::error("error create directroy: " + folder.string() +
                           ", error:" + error.message());
    }
    std::string reason;
    if (!platform::Folders::setExcludedFromBackup(folder, &reason)) {
      platform::Log::error("error excluding " + folder.string() + " from backup " + reason);
    }
  }
  return folder;
}

std::vector<platform::ImagePtr> waveImages() {
  std::vector<platform::ImagePtr> images;
  for (int i = 1; i <= 36; ++i) {
    images.push_back(Image::named("write-record-audio-wave" + std::to_string(i)));
  }
  return images;
}
}  // namespace

YQRecordAudioViewController::YQRecordAudioViewController() = default;

YQRecordAudioViewController::~YQRecordAudioViewController() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Needs a shared_ptr that already owns the object, so it cannot be called in the constructor; the
// setup that uses it starts from viewDidLoad().
std::shared_ptr<YQRecordAudioViewController> YQRecordAudioViewController::self() {
  return std::static_pointer_cast<YQRecordAudioViewController>(shared_from_this());
}

// One fixed name for all takes: the recorder writes this file, the converter follows it and the
// player opens it, so the three must agree on this path.
std::filesystem::path YQRecordAudioViewController::pcmFileUrl() {
  return platform::Folders::temporary() / "DiaryAudioFile.caf";
}

std::filesystem::path YQRecordAudioViewController::mp3FileUrl() {
  return audioFolder() / "DiaryAudioFile.mp3";
}

std::string YQRecordAudioViewController::timeText(double seconds) {
  return yq_durationText(seconds);
}

void YQRecordAudioViewController::viewDidLoad() {
  platform::Application::shared().setStatusBarHidden(true);
  // The views come first because the interruption handler calls stopRecord(), which uses panel_.
  setupViews();
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  platform::NotificationCenter::defaultCenter().addObserver(
      platform::AudioSession::kInterruptionNotification, this,
      [weak](const platform::Notification& notification) {
        auto screen = weak.lock();
        if (!screen) return;
        if (platform::AudioSession::interruptionType(notification) ==
                platform::AudioSession::Began &&
            screen->recorder_ && screen->recorder_->isRecording()) {
          // This bypasses the panel's advance(), so progress stays at Recording; the next tap then
          // runs endTake() and moves on to Recorded.
          screen->stopRecord();
        }
      });
  setupRecorder();
}

void YQRecordAudioViewController::viewWillAppear(bool) {
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    bar->setBarTintColor(kBackground);
    bar->setBackgroundImage(std::make_shared<Image>(platform::Size{}));
    bar->setShadowImage(std::make_shared<Image>(platform::Size{}));
  }
  panel_->discardButton()->setHidden(true);
  panel_->acceptButton()->setHidden(true);
  // show() sets both buttons again from the progress, so a take that exists when the screen
  // returns gets them back.
  updateProgressView();
}

void YQRecordAudioViewController::viewWillDisappear(bool) {
  platform::Application::shared().setStatusBarHidden(false);
}

void YQRecordAudioViewController::setupRecorder() {
  auto& session = platform::AudioSession::shared();
  session.setCategory("playAndRecord");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);
  platform::AudioRecorderSettings settings;  // PCM, 2 channels, 44.1 kHz, quality 127, 128 kbit/s
  platform::Error error;
  recorder_ = platform::AudioRecorder::withURL(pcmFileUrl(), settings, &error);
  // recorder_ stays null after a failure, which is why its later uses test it first.
  if (!recorder_) {
    YQTool::showMessage("录音初始化失败");
    return;
  }
  recorder_->setDelegate(self());
  recorder_->prepareToRecord();
}

// ---- Views

void YQRecordAudioViewController::setupViews() {
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  // Wraps a method as a panel callback. The screen owns the panel and the panel keeps the
  // callbacks, so a strong pointer here would form a cycle and neither would be freed.
  auto step = [weak](void (YQRecordAudioViewController::*method)()) {
    return [weak, method] {
      if (auto screen = weak.lock()) (screen.get()->*method)();
    };
  };
  // Because tapped is set, the panel does not advance on its own: recordAction() checks the
  // microphone first and reaches advance() through takeRecordTap().
  panel_ = YQRecordPanel::make({.startImage = "write-record-audio-start",
                                .progressImage = "write-record-audio-progress",
                                .doneImage = "write-record-audio-done",
                                .stateImageInFront = false,
                                .hintFontSize = 13,
                                .discardQuestion = "您确定放弃当前录音吗？"},
                               {.tapped = step(&YQRecordAudioViewController::recordAction),
                                .startRecording = step(&YQRecordAudioViewController::beginTake),
                                .stopRecording = step(&YQRecordAudioViewController::endTake),
                                .play = step(&YQRecordAudioViewController::startPlay),
                                .pause = step(&YQRecordAudioViewController::pausePlay),
                                .discard = step(&YQRecordAudioViewController::discard),
                                .accept = step(&YQRecordAudioViewController::doneAction)},
                               self());

  cancelItem_ = YQRecordPanel::makeCloseItem(step(&YQRecordAudioViewController::leaveAction));
  navigationItem()->setLeftBarButtonItem(cancelItem_);

  auto root = view();
  root->setBackgroundColor(kBackground);

  waveView_ = std::make_shared<platform::ImageView>();
  waveView_->setImage(Image::named("write-record-audio-wave1"));
  waveView_->setAlpha(0.3);
  waveView_->setAnimationImages(waveImages());
  waveView_->setAnimationDuration(1);

  dateLabel_ = std::make_shared<platform::Label>();
  dateLabel_->setFont(platform::Font::system(50));
  dateLabel_->setTextColor(Color::white());
  dateLabel_->setAlpha(0.3);
  dateLabel_->setText("00:00");

  reminderLabel_ = std::make_shared<platform::Label>();
  reminderLabel_->setFont(platform::Font::system(14));
  reminderLabel_->setTextColor(Color::rgb(0xED, 0xF9, 0xFF));
  reminderLabel_->setText("最长可录制15分钟");

  // Kept for the look of a later design; placed in no layout.
  leftLine_ = std::make_shared<platform::ImageView>();
  leftLine_->setImage(Image::named("write-record-audio-line-bg"));
  rightLine_ = std::make_shared<platform::ImageView>();
  rightLine_->setImage(Image::named("write-record-audio-line-bg"));

  for (const platform::ViewPtr& child :
       {platform::ViewPtr(waveView_), platform::ViewPtr(dateLabel_),
        platform::ViewPtr(reminderLabel_), platform::ViewPtr(panel_->recordButton()),
        platform::ViewPtr(panel_->hintView()), platform::ViewPtr(panel_->discardButton()),
        platform::ViewPtr(panel_->acceptButton())}) {
    root->addSubview(child);
  }

  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  dateLabel_->makeConstraints([top](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.top().equalTo(top->topAnchor()).offset(96);
  });
  auto clock = dateLabel_;
  waveView_->makeConstraints([clock](platform::ConstraintMaker& make) {
    make.top().equalTo(clock->bottomAnchor()).offset(72);
    make.left().equalTo(0);
    make.right().equalTo(0);
  });
  reminderLabel_->makeConstraints([bottom](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.bottom().equalTo(bottom->bottomAnchor()).offset(-25);
  });
  auto reminder = reminderLabel_;
  panel_->recordButton()->makeConstraints([reminder](platform::ConstraintMaker& make) {
    make.width().equalTo(110);
    make.height().equalTo(110);
    make.centerX().equalTo(0);
    make.bottom().equalTo(reminder->topAnchor()).offset(-62);
  });
  panel_->layoutAroundRecordButton(55);
}

void YQRecordAudioViewController::updateProgressView() { panel_->show(); }

void YQRecordAudioViewController::setWaveAnimating(bool animating) {
  if (animating) {
    waveView_->startAnimating();
  } else {
    waveView_->stopAnimating();
  }
}

// ---- Record button

void YQRecordAudioViewController::recordAction() {
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  auto& permissions = platform::Permissions::shared();
  const auto status = permissions.microphone();
  // The panel has not advanced yet, so returning from here leaves the take's state as it was.
  if (status == platform::AuthorizationStatus::Denied ||
      status == platform::AuthorizationStatus::Restricted) {
    auto alert = YQAccessAlert::make("请到“设置-隐私-麦克风”选项中，允许书芽屋访问你的麦克风。");
    present(alert, true);
    return;
  }
  if (status == platform::AuthorizationStatus::NotDetermined) {
    // The phone asks before the first recording; the tap goes on once the user has answered.
    permissions.requestMicrophone([weak](bool granted) {
      platform::MainQueue::shared().async([weak, granted] {
        auto screen = weak.lock();
        if (screen && granted) screen->takeRecordTap();
      });
    });
    return;
  }
  takeRecordTap();
}

void YQRecordAudioViewController::takeRecordTap() {
  // advance() changes the progress and runs the matching step first; only then can the redraw show
  // the new state.
  panel_->advance();
  updateProgressView();
}

void YQRecordAudioViewController::beginTake() {
  dateLabel_->setAlpha(1);
  waveView_->setAlpha(0.7);
  startRecord();
  setWaveAnimating(true);
}

void YQRecordAudioViewController::endTake() {
  stopRecord();
  setWaveAnimating(false);
}

void YQRecordAudioViewController::startRecord() {
  if (recorder_) recorder_->recordForDuration(kMaxDuration);
  takeDuration_ = 0;
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  // Half a second passes before the clock starts, and startTimer() adds another second before the
  // converter starts, so encoding begins about 1.5 seconds into the take.
  platform::MainQueue::shared().after(0.5, [weak] {
    if (auto screen = weak.lock()) screen->startTimer();
  });
}

void YQRecordAudioViewController::stopRecord() {
  if (recorder_) {
    recorder_->stop();
    takeDuration_ = recorder_->currentTime();
  }
  stopTimer();
  // The converter reads what the recorder wrote last before it makes its final pass.
  auto converter = converter_;
  // The lambda keeps this take's converter, not the member, so a take begun within the two seconds
  // does not receive the signal, and the job is told to end even if the screen is gone.
  platform::MainQueue::shared().after(kStopSignalDelay, [converter] {
    if (converter) converter->isStopRecord = true;
  });
}

void YQRecordAudioViewController::startPlay() {
  // The player is built once per take and kept through pauses, so the next play() uses the same
  // one; discard() resets it so that the next take is opened afresh.
  if (!player_) {
    platform::Error error;
    player_ = platform::AudioPlayer::withContentsOfURL(pcmFileUrl(), &error);
    if (!player_) {
      showAlert("录音解码失败");
      return;
    }
    player_->setDelegate(self());
    player_->prepareToPlay();
  }
  player_->play();
  startTimer();
  setWaveAnimating(true);
}

void YQRecordAudioViewController::pausePlay() {
  if (player_) player_->pause();
  stopTimer();
  setWaveAnimating(false);
}

// ---- Clock

void YQRecordAudioViewController::startTimer() {
  // Serves both recording and playback; the progress read below tells them apart.
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  const bool started = panel_->startClock(kTimerInterval, [weak] {
    if (auto screen = weak.lock()) screen->timerTick();
  });
  if (!started) {
    YQTool::alertMessage("初始化计时器失败，请退出后重试");
    // Without a clock no converter is created for this take, so recording stops instead of running
    // on with no encoding.
    if (progress() == Recording) stopRecord();
    return;
  }
  if (progress() == Recording) {
    // A fresh converter per take gives each job its own stop and finish flags; stopRecord() and
    // doneAction() use the latest one.
    converter_ = std::make_shared<YQRecordAudioMp3Converter>(pcmFileUrl(), mp3FileUrl());
    auto converter = converter_;
    platform::MainQueue::shared().after(1, [converter] { converter->start(); });
  }
}

void YQRecordAudioViewController::stopTimer() { panel_->stopClock(); }

// Shows the position of whatever is running and ends its own clock once the recorder or player is
// no longer active. Recorded and Paused need no branch, as the steps that lead there stop the
// clock.
void YQRecordAudioViewController::timerTick() {
  if (progress() == Recording) {
    if (recorder_ && recorder_->isRecording()) {
      // The clock text rounds up, so without the clamp a reading of 900.2 would show 15:01; min()
      // gives 900 and 15:00.
      dateLabel_->setText(timeText(std::min(recorder_->currentTime(), kMaxDuration)));
    } else {
      stopTimer();
    }
  } else if (progress() == Playing) {
    if (player_ && player_->isPlaying()) {
      dateLabel_->setText(timeText(player_->currentTime()));
    } else {
      stopTimer();
    }
  }
}

// ---- Recorder and player reports

void YQRecordAudioViewController::audioRecorderDidFinishRecording(platform::AudioRecorder& recorder,
                                                                  bool) {
  takeDuration_ = recorder.currentTime();
  // A take that reached its limit ends here with the clock at its length, still recording
  // until the next tap.
  if (progress() == Recording && panel_->clockRunning()) {
    // A stop by tap skips this: the panel is already at Recorded when it calls endTake(), so the
    // condition is false.
    dateLabel_->setText(timeText(std::min(takeDuration_, kMaxDuration)));
  }
  stopTimer();
}

void YQRecordAudioViewController::audioRecorderEncodeErrorDidOccur(platform::AudioRecorder&,
                                                                   const platform::Error&) {
  showAlert("录音编码失败");
}

// Playback ran out without a tap. The label is set to the full length because the last tick can be
// about 0.8 seconds old, and the progress is set to Recorded directly, since advance() would go
// from Playing to Paused. The player is kept, so the next tap plays it again.
void YQRecordAudioViewController::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool) {
  stopTimer();
  dateLabel_->setText(timeText(player.duration()));
  setWaveAnimating(false);
  panel_->setProgress(Recorded);
  updateProgressView();
}

void YQRecordAudioViewController::audioPlayerDecodeErrorDidOccur(platform::AudioPlayer&,
                                                                 const platform::Error&) {
  showAlert("录音解码失败");
}

void YQRecordAudioViewController::showAlert(const std::string& message) {
  auto alert = platform::AlertController::make(std::nullopt, message);
  alert->addAction(
      platform::AlertAction::make("确定", platform::AlertActionStyle::Default, nullptr));
  present(alert, true);
}

// ---- Discard, done, leave

void YQRecordAudioViewController::discard() {
  // The converter is left alone here: the discard button shows only from Recorded on, so endTake()
  // has already scheduled its stop signal.
  panel_->setProgress(Ready);
  updateProgressView();
  dateLabel_->setText("00:00");
  dateLabel_->setAlpha(0.3);
  waveView_->setAlpha(0.3);
  setWaveAnimating(false);
  stopTimer();
  if (recorder_) recorder_->deleteRecording();
  if (player_) player_->stop();
  player_.reset();
}

void YQRecordAudioViewController::doneAction() {
  auto hud = platform::ProgressHUD::showAdded(view(), true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->label()->setText("正在转码中，请稍后");
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  auto converter = converter_;
  // The wait runs off the main queue because the stop signal itself is delivered there, two
  // seconds after the stop; blocking the main queue would keep the signal from reaching the
  // converter.
  platform::BackgroundPool::shared().async([weak, converter] {
    bool waited = true;
    // Polls at intervals of 0.1 seconds. The loop also ends when the pause reports false, and is
    // skipped when there is no converter.
    while (converter && !converter->isFinishConvert && waited) {
      waited = yq_pauseOnMainClock(kDoneCheckInterval);
    }
    // isFinishConvert is tested again because a failed pause can leave the loop early; such a job
    // counts as not converted.
    const bool converted = converter && converter->isFinishConvert && converter->succeeded();
    platform::MainQueue::shared().async([weak, converted] {
      if (auto screen = weak.lock()) screen->finishDone(converted);
    });
  });
  if (player_) player_->pause();
  stopTimer();
}

void YQRecordAudioViewController::finishDone(bool converted) {
  platform::ProgressHUD::hideFor(view(), true);
  if (!converted) {
    showAlert("录音编码失败");
    return;
  }
  // The delegate is held weakly; if it is gone, nothing is delivered. The screen does not close
  // itself here.
  if (auto delegate = delegate_.lock()) {
    delegate->didRecordAudioViewController(*this, mp3FileUrl(), timeText(takeDuration_));
  }
}

void YQRecordAudioViewController::leaveAction() {
  // Also a take that its limit or an interruption ended: its converter still needs the stop.
  if (progress() == Recording) stopRecord();
  if (player_ && player_->isPlaying()) player_->pause();
  YQRecordPanel::close(*this);
}
