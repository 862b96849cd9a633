#pragma once

#include <memory>
#include <optional>
#include <string>

#include "course/YQClassroomCoursePageViewControllerDelegate.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

class YQCourseMissionModel;
class YQCoursePracticeLauncher;

// The course page (a stand-in until the course pages land). Forms: 0 course map, 1 shared
// link, 2 bookshelf, 3 preview link or code scan.
class YQClassroomCoursePageViewController : public platform::ViewController {
 public:
  YQClassroomCoursePageViewController(std::string courseId, int form);
  const std::string& courseId() const { return courseId_; }
  int form() const { return form_; }

  // The screen that opened the page, told of completions; held weakly.
  std::weak_ptr<YQClassroomCoursePageViewControllerDelegate> courseDelegate;
  // The mission the page opens with, if any.
  std::shared_ptr<YQCourseMissionModel> mission;
  std::optional<platform::Color> backgroundColor;

  void viewDidLoad() override;

 private:
  std::string courseId_;
  int form_;
  std::shared_ptr<YQCoursePracticeLauncher> practiceLauncher_;
};
