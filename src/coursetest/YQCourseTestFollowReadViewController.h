#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "coursetest/YQCourseTestFollowReadOptionView.h"
#include "coursetest/YQCourseTestFollowReadViewControllerDelegate.h"
#include "coursetest/YQRatingView.h"
#include "coursetest/YQSpeechEvaluationOwner.h"
#include "coursetest/YQSpeechEvaluationSession.h"
#include "platform/base/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiAudioPlayerDelegate.h"
#include "records/YQCourseTestFollowReadModel.h"

namespace platform {
class Label;
class ShapeLayer;
}  // namespace platform

// The follow-read practice: a picture and an English sentence at a time. The child hears the
// sentence, reads it aloud, sees one to three stars for the reading, can listen to the
// recording, record again or go on. The score is the mean whole level of the sentences.
class YQCourseTestFollowReadViewController : public platform::ViewController,
                                             public DUDurodiAudioPlayerDelegate,
                                             public YQSpeechEvaluationOwner {
 public:
  static constexpr const char* kPageName = "course.followReading";
  // What the screen is doing: recording or waiting, playing the child's recording, or holding
  // a scored recording.
  enum TestState : std::int64_t { kRecording = 0, kPlayingRecording = 1, kRecorded = 2 };

  ~YQCourseTestFollowReadViewController() override;

  const std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestFollowReadModel>& model() const { return model_; }
  // Starts nothing: the screen starts itself once it has appeared.
  void setModel(std::shared_ptr<YQCourseTestFollowReadModel> model);

  std::int64_t optionIndex() const { return optionIndex_; }
  std::int64_t testState() const { return testState_; }
  bool isPlayOptionSentence() const { return isPlayOptionSentence_; }
  bool isPlayUserRecording() const { return isPlayUserRecording_; }
  // The sum of the sentences' whole levels over the count, on a scale of 100, cut to a whole
  // number.
  std::int64_t finalScore() const;
  // The stars (of 3) a reading level earns.
  static double ratingForLevel(double level);

  const std::shared_ptr<DUDurodiAudioPlayer>& audioPlayer();
  const std::shared_ptr<YQSpeechEvaluationSession>& session() const { return session_; }
  const std::shared_ptr<platform::View>& cardView() const { return cardView_; }
  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const std::shared_ptr<YQCourseTestFollowReadOptionView>& optionView();
  const std::shared_ptr<platform::Label>& recordingLabel() const { return recordingLabel_; }
  const std::shared_ptr<platform::Button>& recordButton() const { return recordButton_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<platform::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<YQRatingView>& ratingView() const { return ratingView_; }
  const std::shared_ptr<platform::ShapeLayer>& volumeLayer() const { return volumeLayer_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& player, long state) override;
  void volumeDidChange(double volume) override;
  void endRecording() override;
  void evaluationDidScore(float totalScore) override;

 private:
  std::shared_ptr<YQCourseTestFollowReadViewController> self();
  std::shared_ptr<YQCourseTestFollowReadOptionModel> currentOption() const;
  void setOptionIndex(std::int64_t index);
  void setTestState(std::int64_t state);
  void beginLoadTestView();
  void showOption(bool playWhenLoaded);
  void playSentenceAudio();
  void beginRecording();
  void startEvaluate();
  void convertRecording(const std::shared_ptr<YQCourseTestFollowReadOptionModel>& option);
  void nextReadAction();
  void cancelRecordAction();
  void recordingAction();
  void layoutVolumeLayer();
  void after(double seconds, std::function<void()> step);

  std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestFollowReadModel> model_;
  std::int64_t optionIndex_ = 0;
  std::int64_t testState_ = kRecording;
  bool isPlayOptionSentence_ = false;
  bool isPlayUserRecording_ = false;
  std::shared_ptr<DUDurodiAudioPlayer> audioPlayer_;
  std::shared_ptr<YQSpeechEvaluationSession> session_;
  std::shared_ptr<platform::View> cardView_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<YQCourseTestFollowReadOptionView> optionView_;
  std::shared_ptr<platform::Label> recordingLabel_;
  std::shared_ptr<platform::Button> recordButton_;
  std::shared_ptr<platform::Button> cancelButton_;
  std::shared_ptr<platform::Button> nextButton_;
  std::shared_ptr<YQRatingView> ratingView_;
  std::shared_ptr<platform::ShapeLayer> volumeLayer_;
  // The recording that follows the sentence's end; a new playing of the sentence replaces it.
  platform::TimerPtr recordTimer_;
  std::vector<platform::TimerPtr> steps_;
};
