#pragma once

#include <filesystem>
#include <optional>
#include <string>

class YQRecordVideoViewController;

// Told when the video recorder hands its recording back.
class YQRecordVideoViewControllerDelegate {
 public:
  virtual ~YQRecordVideoViewControllerDelegate() = default;
  // `fileUrl`: the movie file, none when nothing was recorded; `durationFormat`: "mm:ss".
  virtual void didRecordVideoViewController(YQRecordVideoViewController& recorder,
                                            const std::optional<std::filesystem::path>& fileUrl,
                                            const std::string& durationFormat) = 0;
};
