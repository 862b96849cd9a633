#include "course/YQClassroomCoursePageViewController.h"

#include "course/YQCoursePracticeLauncher.h"
#include "platform/ui/Button.h"

YQClassroomCoursePageViewController::YQClassroomCoursePageViewController(std::string courseId,
                                                                         int form)
    : courseId_(std::move(courseId)), form_(form) {
  setTitle("课程");
}

// The practice button of the course's first section.
void YQClassroomCoursePageViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (backgroundColor) view()->setBackgroundColor(backgroundColor);
  practiceLauncher_ = std::make_shared<YQCoursePracticeLauncher>(
      std::static_pointer_cast<YQClassroomCoursePageViewController>(shared_from_this()), courseId_,
      form_ == 1);
  auto button = platform::Button::make(platform::ButtonType::System);
  button->setTitle("练习");
  button->setFrame({20, 100, 80, 44});
  std::weak_ptr<YQCoursePracticeLauncher> weak = practiceLauncher_;
  button->addTarget(
      [weak](platform::Control&) {
        if (auto launcher = weak.lock()) launcher->openPractices();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(button);
}
