#include "publish/YQRecordAudioViewController.h"

YQRecordAudioViewController::YQRecordAudioViewController() { setTitle("录音"); }

void YQRecordAudioViewController::handBack(const std::optional<std::filesystem::path>& fileUrl,
                                           const std::string& durationFormat) {
  if (auto listener = delegate())
    listener->didRecordAudioViewController(*this, fileUrl, durationFormat);
}
