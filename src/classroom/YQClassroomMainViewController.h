/*
 * Joins a screen controller to its table, child list and carousel by implementing their callback
 * interfaces itself. babyModel_ and course_ are the state the views are filled from, and both
 * change only in the course of loadBabyCourse; the update methods then carry them to the views.
 * Previous courses beyond those in course_ gather page by page in historyCourses_. Most view
 * accessors create their view on first call, which needs a shared_ptr to own the controller by
 * then.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/YQClassroomCourseCoverFlowViewDelegate.h"
#include "classroom/YQClassroomSelectBabyViewControllerDelegate.h"
#include "foundation/YQPagedLoading.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// Forward declarations are enough for the pointers and references used below, and they spare users
// of this header the includes. The .cpp file brings in the full types.
class YQBabyApi;
class YQBabyModel;
class YQBabyQuestionView;
class YQBabyQuestionnaire;
class YQClassroomAddBabyOverlayView;
class YQClassroomApi;
class YQClassroomCourseCoverFlowView;
class YQCourseModel;
class YQOfferCourseModel;
class YQWriteRecordNavView;
namespace platform {
class Button;
class ImageView;
class Label;
class RefreshControl;
}  // namespace platform

// The classroom home of the current child: over a blurred course picture, the child's avatar
// and name, the course carousel with the previous, current and coming courses, the channel's
// name and its strip of sub-channels. It also settles what comes before any course: no current
// child, no child at all, and a child whose reading stage is not known yet.
class YQClassroomMainViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public YQClassroomSelectBabyViewControllerDelegate,
                                      public YQClassroomCourseCoverFlowViewDelegate {
 public:
  static constexpr const char* kPageName = "course.home";
  // Posted by updateCurrentBaby after the new choice is stored. This screen also listens to it and
  // loads again at its next appearance.
  static constexpr const char* kBabyDefaultChangeNotification =
      "com.syw.babyDefaultChangeNotification";
  // Expected to carry an object with course_id and completed_content_count; without the id it is
  // ignored.
  static constexpr const char* kProgressNotification =
      "com.syw.classroomCourseProgressUpdateSuccessNotification";
  // Compared with className() of the tab controller, so the two texts must stay the same or the
  // add-child overlay will not appear.
  static constexpr const char* kMainTabScreen = "YQMainViewController";
  static constexpr const char* kServiceError = "服务异常，请稍后尝试";
  static constexpr const char* kServerBusy = "额，服务器忙，请稍后再试！";
  static constexpr const char* kUnfinishedCourse = "你当前还有未完成课程！";
  static constexpr const char* kNotOpenCourse = "该课程还未开放！";
  static constexpr const char* kDefaultCourseName = "开启英文启蒙教育之旅";
  // Both the overlay's height and the distance it slides, so its lower edge comes to rest on the
  // tab bar's upper edge.
  static constexpr double kOverlayHeight = 192;
  static constexpr double kOverlayDuration = 0.3;

  YQClassroomMainViewController();
  ~YQClassroomMainViewController() override;

  // Loading.
  void loadBabyCourse();
  // Also restarts the paging of previous courses, which loadBabyCourse does only when the child
  // has changed.
  void reloadBabyCourse();
  // Asks for one further page and adds it to the collected courses; a call with no page to ask for
  // does nothing.
  void loadHistoryCourse();
  // Makes the child current at the service; the answer is kept even after the screen has gone.
  void updateCurrentBaby(const std::shared_ptr<YQBabyModel>& baby);
  // The questionnaire of the shown child, and an answer to its question on screen.
  void loadBabyQuestion();
  void commitBabyQuestionWithAnswerKey(const std::string& key, const std::string& option);
  void showAddBabyView();
  // Safe to call at any time in the sense that it returns at once when no overlay is shown.
  void dismissAddBabyView();
  void updateViews();
  void updateCoursesView();
  // Replaces only the carousel's current group; course() still returns what the last answer
  // brought.
  void updateCourseWithDefault();

  // Actions.
  void changeBabyAction();
  void writeRecordAction();
  void refreshAction();

  // State.
  const std::shared_ptr<YQBabyModel>& babyModel() const { return babyModel_; }
  // Null before the first answer and after an answer without a course, so callers have to check
  // it.
  const std::shared_ptr<YQCourseModel>& course() const { return course_; }
  // Holds only what came in pages; the previous courses delivered with course() are not repeated
  // here by the paging code.
  const std::vector<std::shared_ptr<YQOfferCourseModel>>& historyCourses() const {
    return historyCourses_;
  }
  const std::string& historyCourseIndex() const { return historyPages_.cursorText(); }
  bool shouldReloadCourse() const { return shouldReloadCourse_; }
  bool isAddBabyViewShown() const { return addBabyShown_; }

  // Views.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::ImageView>& backgroundView();
  const std::shared_ptr<platform::View>& maskView();
  const std::shared_ptr<platform::Button>& babyAvatar();
  const std::shared_ptr<platform::Label>& babyName();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Button>& writeButton();
  const std::shared_ptr<YQClassroomCourseCoverFlowView>& courseView();
  const std::shared_ptr<platform::View>& tableHeaderView();
  const std::shared_ptr<YQClassroomAddBabyOverlayView>& addBabyView();
  const std::shared_ptr<YQBabyQuestionView>& questionView();
  const std::shared_ptr<YQBabyQuestionnaire>& questionnaire();
  // The exception among the views: it creates nothing and is null until writeRecordAction has run
  // once.
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl();

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Table.
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  // Depends on the channel's name: a section without one gets a height close to zero, not a
  // missing value.
  std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int section) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int section) override;

  // Child list and carousel.
  void classroomSelectBabyViewControllerDidSelectedBaby(
      YQClassroomSelectBabyViewController&, const std::shared_ptr<YQBabyModel>& baby) override;
  void classroomCourseCoverFlowViewDidSelectedCourse(YQClassroomCourseCoverFlowView&,
                                                     const std::shared_ptr<YQOfferCourseModel>&,
                                                     const std::string& source) override;
  void classroomCourseCoverFlowViewCurrentVisibleSection(YQClassroomCourseCoverFlowView&,
                                                         int section,
                                                         const std::string& source) override;
  void classroomCourseCoverFlowViewScrollToLeftSide(YQClassroomCourseCoverFlowView&,
                                                    bool left) override;

  // The heights of the table at a screen width.
  static double rowHeight(double screenWidth);
  // Has another width limit than rowHeight, so the two do not switch at the same screen size.
  static double sectionHeaderHeight(double screenWidth);

  std::string className() const override { return "YQClassroomMainViewController"; }

 private:
  // For handlers that outlive a call; they lock it first and do nothing when the screen has gone.
  std::weak_ptr<YQClassroomMainViewController> weakSelf();
  YQClassroomApi& classroomApi();
  void defaultBabyChange();
  void progressUpdateSuccess(const nlohmann::json& userInfo);
  void push(const std::shared_ptr<platform::ViewController>& screen);
  bool hasChannelName() const;

  // The child of the latest load, null when there was none. It may lag behind the stored choice
  // until the next load.
  std::shared_ptr<YQBabyModel> babyModel_;
  // Replaced as a whole by each accepted answer.
  std::shared_ptr<YQCourseModel> course_;
  // Emptied when the child changes, or when a page arrives that starts the list over.
  std::vector<std::shared_ptr<YQOfferCourseModel>> historyCourses_;
  // Offsets from "0"; "-1" when no page follows. Starts over for another child.
  YQPagedLoading historyPages_;
  // Set by a change of the current child and cleared by viewWillAppear once it has loaded.
  bool shouldReloadCourse_ = false;
  // Tells the intended state, not what is on screen: it flips as a slide begins, and the slide's
  // completion reads it.
  bool addBabyShown_ = false;
  unsigned long long courseLoad_ = 0;  // the latest courses load; older answers are dropped
  // Created by the first call of classroomApi() and destroyed with the screen.
  std::unique_ptr<YQClassroomApi> classroomApi_;

  // The views stay null until their accessor is first called, so code in the class goes through
  // the accessors and not through these fields.
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::View> maskView_;
  std::shared_ptr<platform::Button> babyAvatar_;
  std::shared_ptr<platform::Label> babyName_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Button> writeButton_;
  std::shared_ptr<YQClassroomCourseCoverFlowView> courseView_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<YQClassroomAddBabyOverlayView> addBabyView_;
  std::shared_ptr<YQBabyQuestionnaire> questionnaire_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
};
