#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "coursetest/YQCourseTestCountDown.h"
#include "coursetest/YQCourseTestSelectOfImageViewControllerDelegate.h"
#include "platform/base/Timer.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiAudioPlayerDelegate.h"
#include "records/YQCourseTestSelectOfImageModel.h"

namespace platform {
class ImageView;
class Label;
class ProgressHUD;
}  // namespace platform

// The select-in-image practice: one large picture that scrolls, and one spot after another to
// find in it, asked as text and sound. A tap inside the spot's outline marks it, shows the
// answer above it and plays the answer sound; taps elsewhere are ignored. A 3-2-1 countdown
// comes first, and on the device's very first run a scrolling hint.
class YQCourseTestSelectOfImageViewController : public platform::ViewController,
                                                public platform::ScrollViewDelegate,
                                                public DUDurodiAudioPlayerDelegate {
 public:
  static constexpr const char* kPageName = "course.selectImage";
  // Settings flag: the scrolling hint has been shown on this device.
  static constexpr const char* kGuideShownKey = "com.syw.courseTest.selectImage";

  ~YQCourseTestSelectOfImageViewController() override;

  const std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestSelectOfImageModel>& model() const { return model_; }
  // Keeps the record and starts loading its picture, which takes taps once the load has ended.
  void setModel(std::shared_ptr<YQCourseTestSelectOfImageModel> model);

  // Whether `point` (in the picture's coordinates) lies in the option's outline. Stores the
  // outline's bounds in the option, hit or miss. Points on the outline count by strict
  // comparisons: for a rectangle the edges at the smaller x and y are inside, the others not.
  static bool optionContainsPoint(YQCourseTestSelectOfImageOptionModel& option,
                                  platform::Point point);

  std::int64_t optionIndex() const { return optionIndex_; }
  const std::shared_ptr<YQCourseTestSelectOfImageOptionModel>& currentOption() const {
    return currentOption_;
  }
  std::int64_t finalWrongOptions() const { return finalWrongOptions_; }
  bool isPlayQuestion() const { return isPlayQuestion_; }
  bool isReminderAudio() const { return isReminderAudio_; }
  std::int64_t finalScore() const;
  // The outline drawn for an option once it was found; none before.
  const platform::BezierPath* pathForOption(const YQCourseTestSelectOfImageOptionModel& o) const;

  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& guideView() const { return guideView_; }
  const std::shared_ptr<platform::Label>& sentenceLabel() const { return sentenceLabel_; }
  const std::shared_ptr<platform::ImageView>& speakerView() const { return speakerView_; }
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return countDown_->hud(); }

  // Made at the first sound; plays every sound of the screen.
  const std::shared_ptr<DUDurodiAudioPlayer>& audioPlayer();
  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& player, long state) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  std::shared_ptr<YQCourseTestSelectOfImageViewController> self();
  void setOptionIndex(std::int64_t index);
  void startCountDown();
  void begin();
  void loadOption();
  void playQuestion();
  void coverTapped(platform::Point point);
  void markOption(YQCourseTestSelectOfImageOptionModel& option);
  void nextOption();
  void playSound(const std::string& url);
  void cancelSound();
  void audioStateChanged(std::int64_t state);

  std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestSelectOfImageModel> model_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> guideView_;
  std::shared_ptr<platform::Label> sentenceLabel_;
  std::shared_ptr<platform::ImageView> speakerView_;
  std::int64_t optionIndex_ = 0;
  std::shared_ptr<YQCourseTestSelectOfImageOptionModel> currentOption_;
  bool isPlayQuestion_ = false;
  bool isReminderAudio_ = false;
  std::int64_t finalWrongOptions_ = 0;
  std::shared_ptr<DUDurodiAudioPlayer> audioPlayer_;
  std::shared_ptr<YQCourseTestCountDown> countDown_ = std::make_shared<YQCourseTestCountDown>();
  // The found option's answer sound is still to end; its end schedules the one move on.
  bool moveAfterSound_ = false;
  std::map<const YQCourseTestSelectOfImageOptionModel*, platform::BezierPath> paths_;
  std::vector<platform::TimerPtr> steps_;
};
