#include "course/YQClassroomCourseTheroyViewController.h"

#include "platform/ui/NavigationController.h"

YQClassroomCourseTheroyViewController::YQClassroomCourseTheroyViewController(
    std::optional<std::string> channelId)
    : channelId_(std::move(channelId)) {}

void YQClassroomCourseTheroyViewController::viewDidLoad() {
  setTitle(channel_theroy_name);
  if (backgroundColor) view()->setBackgroundColor(backgroundColor);
}

// The map that opens it hides the bar; this screen shows its title in it.
void YQClassroomCourseTheroyViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}
