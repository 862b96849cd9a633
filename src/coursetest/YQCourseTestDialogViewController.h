#pragma once

#include <memory>

#include "coursetest/YQCourseTestDialogViewControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseTestDialogModel.h"

// The dialog read-aloud practice screen, as far as the runner needs it: made plain, given its
// delegate and its part of the practice record, shown as the runner's child.
class YQCourseTestDialogViewController : public platform::ViewController {
 public:
  const std::weak_ptr<YQCourseTestDialogViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestDialogViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestDialogModel>& model() const { return model_; }
  void setModel(std::shared_ptr<YQCourseTestDialogModel> model);

 private:
  std::weak_ptr<YQCourseTestDialogViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestDialogModel> model_;
};
