#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "publish/YQRecordAudioMp3Converter.h"
#include "publish/YQRecordAudioViewControllerDelegate.h"
#include "publish/YQRecordPanel.h"

// The audio recorder: records the microphone as PCM (at most 15 minutes) while a background
// job encodes the growing file to MP3, plays the take back, discards it, and on done hands the
// MP3 file and the take's length to its delegate.
class YQRecordAudioViewController : public platform::ViewController,
                                    public platform::AudioRecorderDelegate,
                                    public platform::AudioPlayerDelegate {
 public:
  static constexpr double kMaxDuration = 900;

  YQRecordAudioViewController();
  ~YQRecordAudioViewController() override;

  void setDelegate(std::weak_ptr<YQRecordAudioViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // 0 ready, 1 recording, 2 recorded, 3 playing, 4 paused.
  int progress() const { return panel_ ? panel_->progress() : YQRecordPanel::Ready; }
  // The take's PCM file and its MP3 encoding.
  static std::filesystem::path pcmFileUrl();
  static std::filesystem::path mp3FileUrl();
  // Seconds as the clock shows them: up to the next whole second, "%02ld:%02ld".
  static std::string timeText(double seconds);
  // The encoding job of the last take (none before the first).
  const std::shared_ptr<YQRecordAudioMp3Converter>& converter() const { return converter_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string className() const override { return "YQRecordAudioViewController"; }

  void audioRecorderDidFinishRecording(platform::AudioRecorder& recorder,
                                       bool successfully) override;
  void audioRecorderEncodeErrorDidOccur(platform::AudioRecorder& recorder,
                                        const platform::Error& error) override;
  void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;
  void audioPlayerDecodeErrorDidOccur(platform::AudioPlayer& player,
                                      const platform::Error& error) override;

 private:
  std::shared_ptr<YQRecordAudioViewController> self();
  void setupViews();
  void setupRecorder();
  void updateProgressView();
  void recordAction();
  void takeRecordTap();
  void beginTake();
  void endTake();
  void startRecord();
  void stopRecord();
  void startPlay();
  void pausePlay();
  void startTimer();
  void stopTimer();
  void timerTick();
  void discard();
  void doneAction();
  void finishDone(bool converted);
  void leaveAction();
  void showAlert(const std::string& message);
  void setWaveAnimating(bool animating);

  std::weak_ptr<YQRecordAudioViewControllerDelegate> delegate_;
  std::shared_ptr<YQRecordPanel> panel_;
  std::shared_ptr<platform::AudioRecorder> recorder_;
  std::shared_ptr<platform::AudioPlayer> player_;
  std::shared_ptr<YQRecordAudioMp3Converter> converter_;
  double takeDuration_ = 0;

  std::shared_ptr<platform::BarButtonItem> cancelItem_;
  std::shared_ptr<platform::ImageView> waveView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> reminderLabel_;
  std::shared_ptr<platform::ImageView> leftLine_;
  std::shared_ptr<platform::ImageView> rightLine_;
};
