#pragma once

#include <filesystem>
#include <string>

class YQRecordVideoViewController;

// Receives the video recorder's accepted recording: the movie file and its length as "mm:ss".
class YQRecordVideoViewControllerDelegate {
 public:
  virtual ~YQRecordVideoViewControllerDelegate() = default;
  virtual void didRecordVideoViewController(YQRecordVideoViewController& controller,
                                            const std::filesystem::path& fileUrl,
                                            const std::string& durationFormat) = 0;
};
