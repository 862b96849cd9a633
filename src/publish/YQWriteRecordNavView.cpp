#include "publish/YQWriteRecordNavView.h"

YQWriteRecordNavView::YQWriteRecordNavView(
    const std::shared_ptr<platform::ViewController>& presenter)
    : presenter_(presenter) {}

void YQWriteRecordNavView::didCommit(bool success) {
  if (auto listener = delegate()) listener->writeRecordNavViewDidSuccessCommit(*this, success);
}
