#include "coursetest/YQCourseTestSelectOfImageViewController.h"

void YQCourseTestSelectOfImageViewController::setModel(
    std::shared_ptr<YQCourseTestSelectOfImageModel> model) {
  model_ = std::move(model);
}
