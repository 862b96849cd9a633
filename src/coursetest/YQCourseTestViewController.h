#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "coursetest/YQCourseTestDialogViewController.h"
#include "coursetest/YQCourseTestFollowReadViewController.h"
#include "coursetest/YQCourseTestProgressView.h"
#include "coursetest/YQCourseTestSelectOfImageViewController.h"
#include "coursetest/YQCourseTestSelectOfImagesViewController.h"
#include "coursetest/YQCourseTestViewControllerDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseTestModel.h"

class YQClassroomApi;

// Runs the practices of one course section in order: the practice screen of each type in the
// content area, the progress within it as a bar and "i/n", each score stored, reported and
// followed by the next practice, and after the last one the completion card with the mean.
// It asks before closing early and warns when the microphone is denied.
class YQCourseTestViewController : public platform::ViewController,
                                   public YQCourseTestFollowReadViewControllerDelegate,
                                   public YQCourseTestSelectOfImagesViewControllerDelegate,
                                   public YQCourseTestDialogViewControllerDelegate,
                                   public YQCourseTestSelectOfImageViewControllerDelegate {
 public:
  using Tests = std::optional<records::RecordList<YQCourseTestModel>>;
  // Where the runner hears that the application is about to return to the foreground.
  static constexpr const char* kWillEnterForegroundNotification =
      "platform.ApplicationWillEnterForeground";

  explicit YQCourseTestViewController(Tests tests);
  ~YQCourseTestViewController() override;

  const std::weak_ptr<YQCourseTestViewControllerDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<YQCourseTestViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const Tests& tests() const { return tests_; }
  // Starts again at the first practice; nothing (or none) leaves the runner empty.
  void setTests(Tests tests);
  const std::optional<std::string>& relateCourseId() const { return relateCourseId_; }
  void setRelateCourseId(std::optional<std::string> id) { relateCourseId_ = std::move(id); }
  const std::optional<std::string>& relateSectionId() const { return relateSectionId_; }
  void setRelateSectionId(std::optional<std::string> id) { relateSectionId_ = std::move(id); }
  bool fromShare() const { return fromShare_; }
  void setFromShare(bool fromShare) { fromShare_ = fromShare; }

  const std::shared_ptr<platform::BarButtonItem>& backItem() const { return backItem_; }
  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const std::shared_ptr<YQCourseTestProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<platform::Label>& progressLabel() const { return progressLabel_; }
  std::int64_t testType() const { return testType_; }
  const platform::ViewControllerPtr& testViewController() const { return testViewController_; }
  std::int64_t currentIndex() const { return currentIndex_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;

  // The practices' reports.
  void followReadView(YQCourseTestFollowReadViewController& controller,
                      std::int64_t index) override;
  void followReadViewDidEndTest(YQCourseTestFollowReadViewController& controller,
                                std::int64_t score) override;
  void selectOfImagesViewController(YQCourseTestSelectOfImagesViewController& controller,
                                    std::int64_t index) override;
  void selectOfImagesViewControllerDidEndTest(YQCourseTestSelectOfImagesViewController& controller,
                                              std::int64_t score) override;
  void dialogViewController(YQCourseTestDialogViewController& controller,
                            std::int64_t index) override;
  void dialogViewControllerDidEndTest(YQCourseTestDialogViewController& controller,
                                      std::int64_t score) override;
  void selectOfImageViewController(YQCourseTestSelectOfImageViewController& controller,
                                   std::int64_t index) override;
  void selectOfImageViewControllerDidEndTest(YQCourseTestSelectOfImageViewController& controller,
                                             std::int64_t score) override;

  // The mean of the practices' scores, rounded down; 0 without practices.
  std::int64_t meanScore() const;

 private:
  std::shared_ptr<YQCourseTestViewController> self();
  void startFirstTest();
  void startTest();
  void showTestViewController(const platform::ViewControllerPtr& screen);
  void hideTestViewController(const platform::ViewControllerPtr& screen);
  void updateProgress(const platform::ViewController& sender, std::int64_t index);
  void endTest(const platform::ViewController& sender, std::int64_t score);
  void reportScore(const std::shared_ptr<YQCourseTestModel>& test);
  void showComplete();
  void closeTapped();
  void checkMicrophone();

  std::weak_ptr<YQCourseTestViewControllerDelegate> delegate_;
  Tests tests_;
  std::optional<std::string> relateCourseId_;
  std::optional<std::string> relateSectionId_;
  bool fromShare_ = false;
  std::shared_ptr<platform::BarButtonItem> backItem_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<YQCourseTestProgressView> progressView_;
  std::shared_ptr<platform::Label> progressLabel_;
  std::int64_t testType_ = 0;
  platform::ViewControllerPtr testViewController_;
  std::int64_t currentIndex_ = 0;
  bool currentEnded_ = false;  // the shown practice has reported its score
  std::unique_ptr<YQClassroomApi> classroomApi_;
};
