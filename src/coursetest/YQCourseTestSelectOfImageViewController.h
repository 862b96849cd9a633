#pragma once

#include <memory>

#include "coursetest/YQCourseTestSelectOfImageViewControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseTestSelectOfImageModel.h"

// The select-in-image practice screen, as far as the runner needs it: made plain, given its
// delegate and its part of the practice record, shown as the runner's child.
class YQCourseTestSelectOfImageViewController : public platform::ViewController {
 public:
  const std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestSelectOfImageModel>& model() const { return model_; }
  void setModel(std::shared_ptr<YQCourseTestSelectOfImageModel> model);

 private:
  std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestSelectOfImageModel> model_;
};
