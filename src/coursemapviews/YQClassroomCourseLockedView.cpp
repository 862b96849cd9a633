/*
 * Shows a locked course's message with one of two fixed tips.
 */
#include "coursemapviews/YQClassroomCourseLockedView.h"

#include "platform/ui/Label.h"

YQClassroomCourseLockedView::YQClassroomCourseLockedView()
    : YQClassroomCourseMapMessageView("课程未解锁", kDefaultTip) {}

void YQClassroomCourseLockedView::setTipText(std::optional<std::string> tip) {
  tipText_ = std::move(tip);
  // Any other tip, or none, shows the default text, though tipText() still returns what was set.
  if (tipText_ == kNextMorningTip) {
    descLabel()->setText(kNextMorningTip);
    descLabel()->setTextAlignment(platform::TextAlignment::Center);
  } else {
    descLabel()->setText(kDefaultTip);
    descLabel()->setTextAlignment(platform::TextAlignment::Natural);
  }
}
