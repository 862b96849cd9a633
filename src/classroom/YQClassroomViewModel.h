#pragma once

#include <memory>

class YQCourseModel;

// A process-wide holder of a child's courses that no screen uses: its course is never set and
// its operations do nothing.
class YQClassroomViewModel {
 public:
  static YQClassroomViewModel& sharedViewModel();

  const std::shared_ptr<YQCourseModel>& course() const { return course_; }
  void loadBabyCourse() {}
  void reloadHistoryCourse() {}
  void loadMoreHistoryCourse() {}

 private:
  YQClassroomViewModel() = default;
  std::shared_ptr<YQCourseModel> course_;
};
