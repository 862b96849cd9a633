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

namespace {
const Color kBackground = Color::rgb(131, 196, 230);
constexpr double kTimerInterval = 0.8;
constexpr double kTapLockSeconds = 2;
constexpr double kStopSignalDelay = 2;
constexpr double kDoneCheckInterval = 0.1;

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
  stopTimer();
}

std::shared_ptr<YQRecordAudioViewController> YQRecordAudioViewController::self() {
  return std::static_pointer_cast<YQRecordAudioViewController>(shared_from_this());
}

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
  progress_ = Ready;
  platform::Application::shared().setStatusBarHidden(true);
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
  cancelButton_->setHidden(true);
  doneButton_->setHidden(true);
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
  auto action = [weak](void (YQRecordAudioViewController::*method)()) {
    return [weak, method](platform::Control&) {
      if (auto screen = weak.lock()) (screen.get()->*method)();
    };
  };

  cancelItem_ = platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::Cancel,
                                                        [weak](platform::BarButtonItem&) {
                                                          if (auto screen = weak.lock())
                                                            screen->leaveAction();
                                                        });
  platform::TextAttributes white;
  white.foregroundColor = Color::white();
  white.font = platform::Font::system(17);
  cancelItem_->setTitleTextAttributes(white, platform::ControlStateNormal);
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

  recordButton_ = platform::Button::make();
  recordButton_->setName("record");
  recordButton_->setBackgroundImage(Image::named("write-record-audio-start"));
  recordButton_->layer().setCornerRadius(30);
  recordButton_->setClipsToBounds(true);
  recordButton_->addTarget(action(&YQRecordAudioViewController::recordAction),
                           platform::ControlEventTouchUpInside);

  recordReminderView_ = std::make_shared<platform::ImageView>();
  recordReminderView_->setImage(Image::named("write-record-video-reminder-bg"));
  recordReminderView_->setClipsToBounds(true);
  recordReminderLabel_ = std::make_shared<platform::Label>();
  recordReminderLabel_->setFont(platform::Font::system(13));
  recordReminderLabel_->setTextColor(Color::white());
  recordReminderLabel_->setText("点击录制");

  cancelButton_ = platform::Button::make();
  cancelButton_->setName("discard");
  cancelButton_->setImage(Image::named("write-record-btn-cancel"));
  cancelButton_->addTarget(action(&YQRecordAudioViewController::cancelAction),
                           platform::ControlEventTouchUpInside);
  doneButton_ = platform::Button::make();
  doneButton_->setName("accept");
  doneButton_->setImage(Image::named("write-record-btn-done"));
  doneButton_->addTarget(action(&YQRecordAudioViewController::doneAction),
                         platform::ControlEventTouchUpInside);

  // Kept for the look of a later design; placed in no layout.
  leftLine_ = std::make_shared<platform::ImageView>();
  leftLine_->setImage(Image::named("write-record-audio-line-bg"));
  rightLine_ = std::make_shared<platform::ImageView>();
  rightLine_->setImage(Image::named("write-record-audio-line-bg"));

  for (const platform::ViewPtr& child :
       {platform::ViewPtr(waveView_), platform::ViewPtr(dateLabel_),
        platform::ViewPtr(reminderLabel_), platform::ViewPtr(recordButton_),
        platform::ViewPtr(recordReminderView_), platform::ViewPtr(cancelButton_),
        platform::ViewPtr(doneButton_)}) {
    root->addSubview(child);
  }
  recordReminderView_->addSubview(recordReminderLabel_);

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
  recordButton_->makeConstraints([reminder](platform::ConstraintMaker& make) {
    make.width().equalTo(110);
    make.height().equalTo(110);
    make.centerX().equalTo(0);
    make.bottom().equalTo(reminder->topAnchor()).offset(-62);
  });
  auto button = recordButton_;
  recordReminderView_->makeConstraints([button](platform::ConstraintMaker& make) {
    make.centerX().equalTo(button);
    make.bottom().equalTo(button->topAnchor()).offset(-5);
  });
  recordReminderLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.centerY().equalTo(0).offset(-3);
  });
  cancelButton_->makeConstraints([button](platform::ConstraintMaker& make) {
    make.centerY().equalTo(button);
    make.right().equalTo(button->leftAnchor()).offset(-55);
  });
  doneButton_->makeConstraints([button](platform::ConstraintMaker& make) {
    make.centerY().equalTo(button);
    make.left().equalTo(button->rightAnchor()).offset(55);
  });
}

void YQRecordAudioViewController::updateProgressView() {
  const char* image = "write-record-audio-start";
  if (progress_ == Recording || progress_ == Playing) image = "write-record-audio-progress";
  if (progress_ == Recorded || progress_ == Paused) image = "write-record-audio-done";
  recordButton_->setBackgroundImage(Image::named(image));
  const bool hasTake = progress_ == Recorded || progress_ == Playing || progress_ == Paused;
  cancelButton_->setHidden(!hasTake);
  doneButton_->setHidden(!hasTake);
  recordReminderView_->setHidden(progress_ != Ready);
}

void YQRecordAudioViewController::setWaveAnimating(bool animating) {
  if (animating) {
    waveView_->startAnimating();
  } else {
    waveView_->stopAnimating();
  }
}

// ---- Record button

void YQRecordAudioViewController::recordAction() {
  recordButton_->setUserInteractionEnabled(false);
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  platform::MainQueue::shared().after(kTapLockSeconds, [weak] {
    if (auto screen = weak.lock()) screen->recordButton_->setUserInteractionEnabled(true);
  });

  auto& permissions = platform::Permissions::shared();
  const auto status = permissions.microphone();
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
  switch (progress_) {
    case Ready:
      progress_ = Recording;
      dateLabel_->setAlpha(1);
      waveView_->setAlpha(0.7);
      startRecord();
      setWaveAnimating(true);
      break;
    case Recording:
      progress_ = Recorded;
      stopRecord();
      setWaveAnimating(false);
      break;
    case Recorded:
    case Paused:
      progress_ = Playing;
      startPlay();
      setWaveAnimating(true);
      break;
    case Playing:
      progress_ = Paused;
      pausePlay();
      setWaveAnimating(false);
      break;
  }
  updateProgressView();
}

void YQRecordAudioViewController::startRecord() {
  if (recorder_) recorder_->recordForDuration(kMaxDuration);
  takeDuration_ = 0;
  std::weak_ptr<YQRecordAudioViewController> weak = self();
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
  platform::MainQueue::shared().after(kStopSignalDelay, [converter] {
    if (converter) converter->isStopRecord = true;
  });
}

void YQRecordAudioViewController::startPlay() {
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
}

void YQRecordAudioViewController::pausePlay() {
  if (player_) player_->pause();
  stopTimer();
}

// ---- Clock

void YQRecordAudioViewController::startTimer() {
  stopTimer();
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  timer_ = platform::MainQueue::shared().every(
      kTimerInterval,
      [weak] {
        if (auto screen = weak.lock()) screen->timerTick();
      },
      true);
  if (!timer_) {
    YQTool::alertMessage("初始化计时器失败，请退出后重试");
    if (progress_ == Recording) stopRecord();
    return;
  }
  platform::Application::shared().setIdleTimerDisabled(true);
  if (progress_ == Recording) {
    converter_ = std::make_shared<YQRecordAudioMp3Converter>(pcmFileUrl(), mp3FileUrl());
    auto converter = converter_;
    platform::MainQueue::shared().after(1, [converter] { converter->start(); });
  }
}

void YQRecordAudioViewController::stopTimer() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
  platform::Application::shared().setIdleTimerDisabled(false);
}

void YQRecordAudioViewController::timerTick() {
  if (progress_ == Recording) {
    if (recorder_ && recorder_->isRecording()) {
      dateLabel_->setText(timeText(std::min(recorder_->currentTime(), kMaxDuration)));
    } else {
      stopTimer();
    }
  } else if (progress_ == Playing) {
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
  if (progress_ == Recording && timer_) {
    dateLabel_->setText(timeText(std::min(takeDuration_, kMaxDuration)));
  }
  stopTimer();
}

void YQRecordAudioViewController::audioRecorderEncodeErrorDidOccur(platform::AudioRecorder&,
                                                                   const platform::Error&) {
  showAlert("录音编码失败");
}

void YQRecordAudioViewController::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool) {
  stopTimer();
  dateLabel_->setText(timeText(player.duration()));
  setWaveAnimating(false);
  progress_ = Recorded;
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

void YQRecordAudioViewController::cancelAction() {
  std::weak_ptr<YQRecordAudioViewController> weak = self();
  auto alert = platform::AlertController::make("您确定放弃当前录音吗？", std::nullopt);
  alert->addAction(platform::AlertAction::make("放弃", platform::AlertActionStyle::Default,
                                               [weak](platform::AlertAction&) {
                                                 if (auto screen = weak.lock()) screen->discard();
                                               }));
  alert->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  present(alert, true);
}

void YQRecordAudioViewController::discard() {
  progress_ = Ready;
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
  platform::BackgroundPool::shared().async([weak, converter] {
    bool waited = true;
    while (converter && !converter->isFinishConvert && waited) {
      waited = yq_pauseOnMainClock(kDoneCheckInterval);
    }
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
  if (auto delegate = delegate_.lock()) {
    delegate->didRecordAudioViewController(*this, mp3FileUrl(), timeText(takeDuration_));
  }
}

void YQRecordAudioViewController::leaveAction() {
  // Also a take that its limit or an interruption ended: its converter still needs the stop.
  if (progress_ == Recording) stopRecord();
  if (player_ && player_->isPlaying()) player_->pause();
  if (auto nav = navigationController()) {
    nav->dismiss(true);
  } else {
    dismiss(true);
  }
}
