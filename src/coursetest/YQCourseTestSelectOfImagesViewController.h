#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "coursetest/YQCourseTestSelectOfImagesViewControllerDelegate.h"
#include "platform/base/Timer.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiAudioPlayerDelegate.h"
#include "records/YQCourseTestSelectOfImagesModel.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The select-of-images practice: a question (text, often spoken) over a grid of pictures. Each
// tap colours a picture green or red and plays a sound; a question ends after its number of
// taps and counts as wrong when any tapped picture was wrong. The score is the share of
// questions answered without a wrong tap.
class YQCourseTestSelectOfImagesViewController : public platform::ViewController,
                                                 public platform::CollectionViewDataSource,
                                                 public platform::CollectionViewDelegateFlowLayout,
                                                 public DUDurodiAudioPlayerDelegate {
 public:
  static constexpr const char* kPageName = "course.selectImages";

  ~YQCourseTestSelectOfImagesViewController() override;

  const std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const records::RecordList<YQCourseTestSelectOfImagesModel>& selectOfImages() const {
    return selectOfImages_;
  }
  // Keeps the questions and starts the first one at once, loaded view or not.
  void setSelectOfImages(records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages);

  const std::shared_ptr<YQCourseTestSelectOfImagesModel>& selectOfImagesModel() const {
    return selectOfImagesModel_;
  }
  std::int64_t currentTestIndex() const { return currentTestIndex_; }
  std::int64_t selectedOptions() const { return selectedOptions_; }
  std::int64_t finalWrongOptions() const { return finalWrongOptions_; }
  bool userTouchEnable() const { return userTouchEnable_; }
  bool isPlayQuestion() const { return isPlayQuestion_; }
  bool isPlaySelectedOption() const { return isPlaySelectedOption_; }
  bool isPlaySysAudio() const { return isPlaySysAudio_; }
  // The share of questions without a wrong tap, 0 to 100, rounded down.
  std::int64_t finalScore() const;
  // Taps that end the shown question: its `right_options`, kept within 1 and the number of
  // pictures so that every question can end.
  std::int64_t tapsToEnd() const;

  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::ImageView>& speakerView();
  const std::shared_ptr<platform::CollectionView>& collectionView();

  // Made at the first sound; plays every sound of the screen.
  const std::shared_ptr<DUDurodiAudioPlayer>& audioPlayer();
  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& player, long state) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The grid.
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;
  void willDisplayCell(platform::CollectionView&, platform::CollectionViewCell& cell,
                       const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;

 private:
  std::shared_ptr<YQCourseTestSelectOfImagesViewController> self();
  void setCurrentTestIndex(std::int64_t index);
  void beginFirstSelectOfImagesTest();
  void loadTestForSelectOfImagesModel(const std::shared_ptr<YQCourseTestSelectOfImagesModel>& m);
  void playQuestionAudio();
  void selectOptionAtIndexPath(const platform::IndexPath& indexPath);
  void tapSoundEnded();
  void checkQuestionEnd();
  void beginNextSelectOfImagesTest();
  void setSpeakerPlaying(bool playing);
  void playSound(const std::string& url);
  void cancelSound();
  void audioStateChanged(std::int64_t state);

  std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate> delegate_;
  records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages_;
  std::shared_ptr<YQCourseTestSelectOfImagesModel> selectOfImagesModel_;
  std::int64_t currentTestIndex_ = 0;
  std::int64_t selectedOptions_ = 0;
  std::int64_t finalWrongOptions_ = 0;
  bool userTouchEnable_ = false;
  bool isPlayQuestion_ = false;
  bool isPlaySelectedOption_ = false;
  bool isPlaySysAudio_ = false;
  // Pictures tapped in the shown question, by item, and whether any was wrong.
  std::set<int> tapped_;
  bool questionHasWrongTap_ = false;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::ImageView> speakerView_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<DUDurodiAudioPlayer> audioPlayer_;
  platform::TimerPtr questionTimer_;
  platform::TimerPtr endTimer_;
};
