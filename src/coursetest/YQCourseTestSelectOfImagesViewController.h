#pragma once

#include <memory>

#include "coursetest/YQCourseTestSelectOfImagesViewControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseTestSelectOfImagesModel.h"

// The select-of-images practice screen, as far as the runner needs it: made plain, given its
// delegate and its part of the practice record, shown as the runner's child.
class YQCourseTestSelectOfImagesViewController : public platform::ViewController {
 public:
  const std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate>& delegate() const {
    return delegate_;
  }
  void setDelegate(std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const records::RecordList<YQCourseTestSelectOfImagesModel>& selectOfImages() const {
    return selectOfImages_;
  }
  void setSelectOfImages(records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages);

 private:
  std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate> delegate_;
  records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages_;
};
