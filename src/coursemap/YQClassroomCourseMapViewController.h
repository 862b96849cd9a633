#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The course map screen, root of the classroom tab (a stand-in until the course map lands).
class YQClassroomCourseMapViewController : public platform::ViewController {
 public:
  YQClassroomCourseMapViewController();
  // Re-reads the current child and the children, then loads the course map again.
  void reloadBabyCourse();
  int reloadCount() const { return reloadCount_; }

 private:
  int reloadCount_ = 0;
};
