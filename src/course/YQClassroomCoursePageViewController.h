#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class YQCoursePracticeLauncher;

// The course page (a stand-in until the course pages land). Forms: 0 course map, 1 shared
// link, 2 bookshelf, 3 preview link or code scan.
class YQClassroomCoursePageViewController : public platform::ViewController {
 public:
  YQClassroomCoursePageViewController(std::string courseId, int form);
  const std::string& courseId() const { return courseId_; }
  int form() const { return form_; }

  void viewDidLoad() override;

 private:
  std::string courseId_;
  int form_;
  std::shared_ptr<YQCoursePracticeLauncher> practiceLauncher_;
};
