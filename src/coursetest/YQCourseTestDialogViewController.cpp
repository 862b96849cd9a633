#include "coursetest/YQCourseTestDialogViewController.h"

void YQCourseTestDialogViewController::setModel(std::shared_ptr<YQCourseTestDialogModel> model) {
  model_ = std::move(model);
}
