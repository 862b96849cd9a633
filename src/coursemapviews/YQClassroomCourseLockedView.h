#pragma once

#include <optional>
#include <string>

#include "coursemapviews/YQClassroomCourseMapMessageView.h"

// A locked course: it opens the next morning (that text, centred), or once the courses before
// it are learned (any other tip).
class YQClassroomCourseLockedView : public YQClassroomCourseMapMessageView {
 public:
  static constexpr const char* kNextMorningTip = "别急，明早再来学哦~";
  static constexpr const char* kDefaultTip = "需要完成前面的课程才能解锁哦~";

  YQClassroomCourseLockedView();

  const std::optional<std::string>& tipText() const { return tipText_; }
  void setTipText(std::optional<std::string> tip);
  std::string className() const override { return "YQClassroomCourseLockedView"; }

 private:
  std::optional<std::string> tipText_;
};
