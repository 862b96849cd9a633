#include "coursetest/YQCourseTestSelectOfImagesViewController.h"

void YQCourseTestSelectOfImagesViewController::setSelectOfImages(
    records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages) {
  selectOfImages_ = std::move(selectOfImages);
}
