#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "course/YQClassroomCoursePageViewControllerDelegate.h"
#include "course/YQClassroomCourseViewController.h"
#include "course/YQCourseMoreActions.h"
#include "course/YQCoursePageFurniture.h"
#include "course/YQCourseSectionPlayers.h"
#include "coursesteps/YQCourseSteps.h"
#include "coursetest/YQCourseTestViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PageViewController.h"
#include "playerscreens/YQCoursePageReporting.h"
#include "playerscreens/YQMusicPlayerViewController.h"
#include "playerscreens/YQVideoPlayerViewController.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQCourseMissionModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"

class YQClassroomApi;
class YQClassroomCourseAutoSwitchDialogView;
class YQClassroomCourseMissionDialogView;
class YQClassroomCourseMoreHandlerView;
class YQCourseProgress;
class YQNavTitleScrollView;
class YQPlayerModel;
class YQShareAppView;

// One course of the current child as a row of section pages. It loads the course and its
// sections, starts the first section video (or shows the course's open enforced mission),
// leads the child through each section's video, videos, audios and practice with a
// next-step countdown, reports completions, watched seconds and the mission to the service,
// keeps the section videos' play positions, and shows the course report once per child and
// course when every section is complete.
class YQClassroomCoursePageViewController : public platform::PageViewController,
                                            public platform::PageViewControllerDataSource,
                                            public platform::PageViewControllerDelegate,
                                            public YQClassroomCourseViewControllerDelegate,
                                            public YQCourseTestViewControllerDelegate,
                                            public YQWriteRecordNavViewDelegeate,
                                            public YQVideoPlayerViewControllerDelegate,
                                            public YQMusicPlayerViewControllerDelegate,
                                            public YQCoursePageReporting {
 public:
  // Where the page was opened from.
  enum Form { FromCourseMap = 0, FromSharedLink = 1, FromBookshelf = 2, FromPreview = 3 };

  static constexpr const char* kPageName = "course.content";
  static constexpr double kFirstPlayDelay = 0.5;
  static constexpr double kMarqueeDelay = 5;
  static constexpr double kMoveDelay = 0.3;

  YQClassroomCoursePageViewController(std::string courseId, int form);
  // A page in form 0 for a course already loaded (its sections are still fetched).
  explicit YQClassroomCoursePageViewController(std::shared_ptr<YQOfferCourseModel> course);
  ~YQClassroomCoursePageViewController() override;

  // The step after `current` in a section listing `sort`, when a section does or does not
  // follow it. The section video leads to the first listed kind; a kind leads to the one listed
  // after its last listing, or to the next section after the last entry.
  static int nextStep(int current, const records::JsonList& sort, bool sectionFollows);

  const std::string& courseId() const { return courseId_; }
  int from() const { return from_; }
  int form() const { return from_; }

  std::weak_ptr<YQClassroomCoursePageViewControllerDelegate> courseDelegate;
  std::shared_ptr<YQCourseMissionModel> mission;
  bool isPresented = false;
  std::optional<platform::Color> backgroundColor;
  const platform::ImagePtr& backgroudImage() const { return backgroudImage_; }
  void setBackgroudImage(platform::ImagePtr image);

  const std::shared_ptr<YQOfferCourseModel>& offerCourse() const { return offerCourse_; }
  const std::vector<std::shared_ptr<YQCourseSectionModel>>& sections() const { return sections_; }
  const std::vector<std::shared_ptr<YQClassroomCourseViewController>>& pages() const {
    return pages_;
  }
  int currentAutoProgress() const { return currentAutoProgress_; }
  bool transitionInProgress() const { return transitionInProgress_; }
  // Run once when the next course record arrives.
  std::function<void()> didCourseUpdate;
  const std::shared_ptr<YQCourseTestViewController>& testVC() const { return testVC_; }
  const std::shared_ptr<YQVideoPlayerViewController>& videoPlayerVC() const {
    return sectionPlayers_->videos();
  }
  const std::shared_ptr<YQMusicPlayerViewController>& musicPlayerVC() const {
    return sectionPlayers_->audios();
  }
  // Whether the page has been left (back, popped or dismissed): its delayed jobs stop.
  bool hasLeft() const { return left_; }

  // Views, made on first use.
  const std::shared_ptr<platform::ImageView>& backgroundView() {
    return furniture().backgroundView();
  }
  const std::shared_ptr<platform::Button>& backButton() { return furniture().backButton(); }
  const std::shared_ptr<YQNavTitleScrollView>& titleView() { return furniture().titleView(); }
  const std::shared_ptr<platform::Button>& moreButton() { return furniture().moreButton(); }
  const std::shared_ptr<platform::PageControl>& pageControl() { return furniture().pageControl(); }
  const std::shared_ptr<YQClassroomCourseMoreHandlerView>& moreView() {
    return moreActions().moreView();
  }
  const std::shared_ptr<YQShareAppView>& shareView() { return moreActions().shareView(); }
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() {
    return moreActions().writeRecordView();
  }
  const std::shared_ptr<YQClassroomCourseMissionDialogView>& missionView();
  const std::shared_ptr<YQClassroomCourseAutoSwitchDialogView>& autoSwitchView();

  std::shared_ptr<YQCourseSectionModel> currentCourseSection() const;
  std::shared_ptr<YQCourseSectionModel> nextCourseSection() const;

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void willMoveToParent(const Ptr& parent) override;

  // Loading and furniture.
  void loadCurrentCourse();
  void updateViews();
  void backAction();
  void moreAction();
  void showMissionView();
  void judgeAndDisPlayCourseMapSectionGuideView();

  // Steps.
  int nextAutoSwitchProgress() const;
  void transformToNextWithProgress(int step);
  void scrollToNextPageAndAutoPlayVideo(bool play);
  void showAutoSwitchViewWithProgress(int step);
  void videosAction(platform::Control* sender);
  void audiosAction(platform::Control* sender);
  void testAction(platform::Control* sender);
  void loadVideoResources();
  void loadAudioResources();
  void loadTests();

  // What the videos and audio screens report: an item paused or finished at `seconds`, and
  // their own countdown to `step` ran out after they closed.
  void playerScreenDidPause(const YQPlayerModel& item, double seconds);
  void playerScreenShouldAutoTransform(int step);

  // Writes.
  void updateSectionComplete(const std::shared_ptr<YQCourseSectionModel>& section);
  void updateSection(const std::optional<std::string>& sectionId,
                     const std::optional<std::string>& resourceId, long duration);
  void updateCourseMissionComplete();

  // The course report.
  bool hadShowCourseReport() const;
  void updateHadShowCourseReportWhenComplete();
  void displayCourseReport();
  bool judgeShouldDisPlayCourseReport() override;
  void disPlayCourseReport() override;

  // Page data source and delegate.
  platform::ViewControllerPtr viewControllerBefore(platform::PageViewController&,
                                                   const platform::ViewControllerPtr&) override;
  platform::ViewControllerPtr viewControllerAfter(platform::PageViewController&,
                                                  const platform::ViewControllerPtr&) override;
  void didFinishAnimating(platform::PageViewController&, bool finished,
                          const std::vector<platform::ViewControllerPtr>& previous,
                          bool completed) override;

  // Section pages.
  void couresViewControllerDidStartPlay(YQClassroomCourseViewController& page) override;
  void couresViewControllerDidEndPlay(YQClassroomCourseViewController& page,
                                      long duration) override;
  void courseViewControllerFullScreenChange(YQClassroomCourseViewController& page,
                                            bool full) override;
  void courseViewControllerTriggerInvisibleEvent(
      YQClassroomCourseViewController& page,
      const std::shared_ptr<YQCourseSectionModel>& section) override;
  void courseViewControllerDidPlayToEnd(YQClassroomCourseViewController& page) override;

  // The videos screen.
  void videoPlayerViewControllerPausePlayItme(YQVideoPlayerViewController& screen,
                                              const std::shared_ptr<YQPlayerModel>& item,
                                              double playDuration) override;
  void videoPlayerViewControllerShouldAutoTransform(YQVideoPlayerViewController& screen) override;

  // The audio screen.
  void musicPlayerViewController(YQMusicPlayerViewController& screen,
                                 const std::shared_ptr<YQPlayerModel>& item,
                                 double playDuration) override;
  void musicPlayerViewControllerShouldAutoTransform(YQMusicPlayerViewController& screen) override;

  // The practice runner and the compose menu.
  void courseTestViewControllerDidEndTest(YQCourseTestViewController& runner) override;
  void writeRecordNavViewDidSuccessCommit(YQWriteRecordNavView& menu, bool success) override;

  std::string className() const override { return "YQClassroomCoursePageViewController"; }

 private:
  std::shared_ptr<YQClassroomCoursePageViewController> self();
  std::weak_ptr<YQClassroomCoursePageViewController> weakSelf();
  // Runs `job` after `seconds` unless the page has been left by then.
  void later(double seconds, std::function<void(YQClassroomCoursePageViewController&)> job);
  YQCoursePageFurniture& furniture();
  void bringFurnitureToFront();
  void setupPages(std::optional<std::vector<std::shared_ptr<YQCourseSectionModel>>> sections);
  void setPages(std::vector<std::shared_ptr<YQClassroomCourseViewController>> pages);
  void pagesDidChange();
  void playFirstPageLater();
  int indexOfPage(const YQClassroomCourseViewController& page) const;
  int currentPage() const;
  YQCourseMoreActions& moreActions();
  void leave();
  // The course whose report mark is read and set: the loaded one, else the one asked for.
  std::string reportCourseId() const;
  // The next step at the end of a step: the dialog, or the report when nothing follows.
  void offerNextStepOrReport();

  std::string courseId_;
  int from_ = FromCourseMap;
  platform::ImagePtr backgroudImage_;
  std::shared_ptr<YQOfferCourseModel> offerCourse_;
  std::vector<std::shared_ptr<YQCourseSectionModel>> sections_;
  std::vector<std::shared_ptr<YQClassroomCourseViewController>> pages_;
  bool observingPages_ = false;
  int currentAutoProgress_ = YQCourseSteps::kSectionVideo;
  bool transitionInProgress_ = false;
  bool left_ = false;
  std::shared_ptr<YQClassroomApi> api_;
  // The writes of the child's progress, through `api_` once the view has loaded.
  std::shared_ptr<YQCourseProgress> progress_;
  std::shared_ptr<YQCourseTestViewController> testVC_;
  std::shared_ptr<YQCourseSectionPlayers> sectionPlayers_ =
      std::make_shared<YQCourseSectionPlayers>();

  std::unique_ptr<YQCoursePageFurniture> furniture_;
  std::shared_ptr<YQCourseMoreActions> moreActions_;
  std::shared_ptr<YQClassroomCourseMissionDialogView> missionView_;
  std::shared_ptr<YQClassroomCourseAutoSwitchDialogView> autoSwitchView_;
};
