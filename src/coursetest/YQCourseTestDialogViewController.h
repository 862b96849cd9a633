#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "coursetest/YQBaseVideoPreviewView.h"
#include "coursetest/YQCourseTestCountDown.h"
#include "coursetest/YQCourseTestDialogViewControllerDelegate.h"
#include "coursetest/YQSpeechEvaluationOwner.h"
#include "coursetest/YQSpeechEvaluationSession.h"
#include "platform/base/Observable.h"
#include "platform/base/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiAudioPlayerDelegate.h"
#include "records/YQCourseTestDialogModel.h"

namespace platform {
class ImageView;
class Label;
class ProgressHUD;
class ShapeLayer;
class Slider;
}  // namespace platform

// The dialog practice: a dialogue video that stops where each of the child's lines is due.
// The child says the line, the engine scores it, a picture judges it and the video goes on. A
// line may be tried twice; a line missed twice counts as wrong. The score is the share of lines
// not counted wrong.
class YQCourseTestDialogViewController : public platform::ViewController,
                                         public DUDurodiAudioPlayerDelegate,
                                         public YQSpeechEvaluationOwner {
 public:
  static constexpr const char* kPageName = "course.dialogs";
  // How far past a line's trigger a position report pauses the video.
  static constexpr double kTriggerMargin = 0.05;

  ~YQCourseTestDialogViewController() override;

  const std::weak_ptr<YQCourseTestDialogViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestDialogViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestDialogModel>& model() const { return model_; }
  void setModel(std::shared_ptr<YQCourseTestDialogModel> model) { model_ = std::move(model); }

  std::int64_t optionIndex() const { return optionIndex_; }
  const std::shared_ptr<YQCourseTestDialogOptionModel>& currentOption() const {
    return currentOption_;
  }
  platform::Observable<std::int64_t>& optionWrongTimes() { return optionWrongTimes_; }
  std::int64_t finalWrongOptions() const { return finalWrongOptions_; }
  // The share of lines not counted wrong, 0 to 100, cut to a whole number; 0 without lines.
  std::int64_t finalScore() const;
  // The judgement picture for a score, given whether the line was missed before.
  static std::string resultImageName(double score, bool missedBefore);

  const std::shared_ptr<DUDurodiAudioPlayer>& player() const { return player_; }
  const std::shared_ptr<YQSpeechEvaluationSession>& session() const { return session_; }
  const std::shared_ptr<YQBaseVideoPreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& durationLabel() const { return durationLabel_; }
  const std::shared_ptr<platform::Slider>& dateSlider() const { return dateSlider_; }
  const std::shared_ptr<platform::Label>& reminderLabel() const { return reminderLabel_; }
  const std::shared_ptr<platform::Label>& answerLabel() const { return answerLabel_; }
  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::Label>& recordingLabel() const { return recordingLabel_; }
  const std::shared_ptr<platform::Button>& recordButton() const { return recordButton_; }
  const std::shared_ptr<platform::ImageView>& resultView() const { return resultView_; }
  const std::shared_ptr<platform::ShapeLayer>& volumeLayer() const { return volumeLayer_; }
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return countDown_->hud(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& player, long state) override;
  void jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer& player, double seconds) override;
  void volumeDidChange(double volume) override;
  void endRecording() override;
  void evaluationDidScore(float totalScore) override;

 private:
  std::shared_ptr<YQCourseTestDialogViewController> self();
  std::int64_t lineCount() const;
  void setOptionIndex(std::int64_t index);
  void startCountDown();
  void start();
  void loadOption();
  void triggerReached();
  void beginRecording();
  void judge(double score);
  void showResult();
  void putAwayResult();
  void hideHints();
  void nextOption();
  void replay();
  void record();
  void updateRecordButtonTouches();
  void showTimes(double seconds);
  void after(double seconds, std::function<void()> step);

  std::weak_ptr<YQCourseTestDialogViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestDialogModel> model_;
  std::shared_ptr<DUDurodiAudioPlayer> player_;
  std::shared_ptr<YQSpeechEvaluationSession> session_;
  std::shared_ptr<YQBaseVideoPreviewView> previewView_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> durationLabel_;
  std::shared_ptr<platform::Slider> dateSlider_;
  std::shared_ptr<platform::Label> reminderLabel_;
  std::shared_ptr<platform::Label> answerLabel_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::Label> recordingLabel_;
  std::shared_ptr<platform::Button> recordButton_;
  std::shared_ptr<platform::ImageView> resultView_;
  std::shared_ptr<platform::ShapeLayer> volumeLayer_;
  std::int64_t optionIndex_ = 0;
  std::shared_ptr<YQCourseTestDialogOptionModel> currentOption_;
  platform::Observable<std::int64_t> optionWrongTimes_{0};
  std::int64_t finalWrongOptions_ = 0;
  std::shared_ptr<YQCourseTestCountDown> countDown_ = std::make_shared<YQCourseTestCountDown>();
  // The video has paused at the current line's trigger; later reports start nothing until
  // the line is loaded again or replayed.
  bool triggered_ = false;
  bool ended_ = false;
  std::vector<platform::TimerPtr> steps_;
};
