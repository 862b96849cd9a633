#include "publish/YQRecordVideoViewController.h"

YQRecordVideoViewController::YQRecordVideoViewController() { setTitle("录制视频"); }

void YQRecordVideoViewController::handBack(const std::optional<std::filesystem::path>& fileUrl,
                                           const std::string& durationFormat) {
  if (auto listener = delegate())
    listener->didRecordVideoViewController(*this, fileUrl, durationFormat);
}
