#pragma once

#include <memory>

#include "coursetest/YQCourseTestFollowReadViewControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseTestFollowReadModel.h"

// The follow-read practice screen, as far as the runner needs it: made plain, given its delegate
// and its part of the practice record, shown as the runner's child.
class YQCourseTestFollowReadViewController : public platform::ViewController {
 public:
  const std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<YQCourseTestFollowReadModel>& model() const { return model_; }
  void setModel(std::shared_ptr<YQCourseTestFollowReadModel> model);

 private:
  std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate> delegate_;
  std::shared_ptr<YQCourseTestFollowReadModel> model_;
};
