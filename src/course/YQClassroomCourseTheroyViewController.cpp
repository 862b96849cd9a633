#include "course/YQClassroomCourseTheroyViewController.h"

YQClassroomCourseTheroyViewController::YQClassroomCourseTheroyViewController(
    std::optional<std::string> channelId)
    : channelId_(std::move(channelId)) {}

void YQClassroomCourseTheroyViewController::viewDidLoad() {
  setTitle(channel_theroy_name);
  if (backgroundColor) view()->setBackgroundColor(backgroundColor);
}
