#pragma once

#include <memory>
#include <string>

#include "coursetest/YQCourseTestViewController.h"
#include "platform/ui/ViewController.h"

class YQClassroomApi;

// The course page's practice button: loads the course's first section, presents the practice
// runner for it at once and hands it the section's practices when they arrive; dismisses the
// runner when the child closes the completion card.
class YQCoursePracticeLauncher : public YQCourseTestViewControllerDelegate,
                                 public std::enable_shared_from_this<YQCoursePracticeLauncher> {
 public:
  YQCoursePracticeLauncher(std::weak_ptr<platform::ViewController> page, std::string courseId,
                           bool fromShare);
  ~YQCoursePracticeLauncher() override;

  void openPractices();
  void courseTestViewControllerDidEndTest(YQCourseTestViewController& controller) override;
  const std::shared_ptr<YQCourseTestViewController>& testViewController() const {
    return testViewController_;
  }

 private:
  void presentRunner(const std::optional<std::string>& sectionId);

  std::weak_ptr<platform::ViewController> page_;
  std::string courseId_;
  bool fromShare_;
  std::unique_ptr<YQClassroomApi> sectionsApi_;
  std::unique_ptr<YQClassroomApi> practicesApi_;
  std::shared_ptr<YQCourseTestViewController> testViewController_;
};
