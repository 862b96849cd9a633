#include "coursetest/YQCourseTestFollowReadViewController.h"

void YQCourseTestFollowReadViewController::setModel(
    std::shared_ptr<YQCourseTestFollowReadModel> model) {
  model_ = std::move(model);
}
