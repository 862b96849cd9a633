#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/SerialQueue.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "publish/YQRecordPanel.h"
#include "publish/YQRecordVideoViewControllerDelegate.h"
#include "publish/YQVideoRecorder.h"
#include "publish/YQWriteRecordVideoPlayerView.h"

// The camera screen of a video record: a square live preview, one record button that records
// (at most 300 s), stops and plays the take back for review, discard and accept buttons, a
// camera switch and a close item. An accepted video is saved to the photo library and then
// handed to the delegate with its length.
class YQRecordVideoViewController : public platform::ViewController,
                                    public YQVideoRecorderDelegate {
 public:
  static constexpr double kMaxDuration = 300;

  YQRecordVideoViewController();
  ~YQRecordVideoViewController() override;

  void setDelegate(std::weak_ptr<YQRecordVideoViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // 0 ready, 1 recording, 2 recorded, 3 playing, 4 paused.
  int progress() const { return panel_ ? panel_->progress() : YQRecordPanel::Ready; }
  bool recordingSuccess() const { return recordingSuccess_; }
  // The recorded file: "sywvideo.mp4" in the temporary folder.
  static std::filesystem::path videoURL();
  static std::string formatDurationString(double seconds);
  const std::shared_ptr<YQVideoRecorder>& recorder();
  // The queue that starts the camera; held while the camera question is open.
  const std::shared_ptr<platform::SerialQueue>& sessionQueue() const { return sessionQueue_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::string className() const override { return "YQRecordVideoViewController"; }

  void recorderDidBeginRecording(YQVideoRecorder& recorder) override;
  void recorderDidEndRecording(YQVideoRecorder& recorder) override;
  void recorder(YQVideoRecorder& recorder, const std::filesystem::path& outputFilePath,
                const std::optional<platform::Error>& error) override;

 private:
  std::shared_ptr<YQRecordVideoViewController> self();
  void setupViews();
  void initial();
  void checkCameraAuthorizeStatus();
  void updateProgressView();
  void startRecording();
  void stopRecording();
  void play();
  void pause();
  void switchCamera();
  void dismissAction();
  void discard();
  void doneAction();
  void finishSave(bool saved);
  void startTimer();
  void stopTimer();
  void timerTick();
  void prepareForPlay();
  void initPlaySliderTimer();
  void syncPlaySlider();
  void dropPlayer();
  void playerItemDidReachEnd();
  void showPermissionAlert();

  std::weak_ptr<YQRecordVideoViewControllerDelegate> delegate_;
  std::shared_ptr<YQRecordPanel> panel_;
  bool recordingSuccess_ = false;
  double currentTime_ = 0;
  std::atomic<int> setupResult_{0};
  std::atomic<bool> captureStarted_{false};
  std::shared_ptr<platform::SerialQueue> sessionQueue_;
  std::shared_ptr<YQVideoRecorder> recorder_;
  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  std::shared_ptr<int> playerObservation_;
  std::optional<platform::Player::TimeObserverId> periodicObserver_;

  std::shared_ptr<platform::Button> cameraButton_;
  std::shared_ptr<platform::BarButtonItem> cancelItem_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> reminderLabel_;
  std::shared_ptr<platform::View> videoPreview_;
  std::shared_ptr<YQWriteRecordVideoPlayerView> playerView_;
};
