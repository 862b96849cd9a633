#pragma once

#include <functional>
#include <memory>

class YQClassroomCourseMoreHandlerView;
class YQCourseSectionModel;
class YQOfferCourseModel;
class YQShareAppView;
class YQWriteRecordNavView;
namespace platform {
class ViewController;
}  // namespace platform

// What a course page offers beside its steps, through its more panel: the current section kept
// for offline use (a section that must be bought prompts for the book's purchase instead), the
// course shared, a record written about its book, and the course report. The course and section
// are read when an action runs.
class YQCourseMoreActions : public std::enable_shared_from_this<YQCourseMoreActions> {
 public:
  YQCourseMoreActions(std::weak_ptr<platform::ViewController> page,
                      std::function<std::shared_ptr<YQOfferCourseModel>()> course,
                      std::function<std::shared_ptr<YQCourseSectionModel>()> currentSection);
  ~YQCourseMoreActions();

  // The panel's "report" action.
  std::function<void()> showReport;

  // Views, made on first use; the compose menu is the page's, the mission's too.
  const std::shared_ptr<YQClassroomCourseMoreHandlerView>& moreView();
  const std::shared_ptr<YQShareAppView>& shareView();
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView();

  // Shows the panel.
  void show();
  void offlineCurrentSection();
  void shareCourse();
  void writeRecord();
  void showPurchasePrompt();

 private:
  std::weak_ptr<platform::ViewController> page_;
  std::function<std::shared_ptr<YQOfferCourseModel>()> course_;
  std::function<std::shared_ptr<YQCourseSectionModel>()> currentSection_;
  std::shared_ptr<YQClassroomCourseMoreHandlerView> moreView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
};
