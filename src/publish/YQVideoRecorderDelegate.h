#pragma once

#include <filesystem>
#include <optional>

#include "platform/net/Error.h"

class YQVideoRecorder;

// Hears the video recorder, on the main queue.
class YQVideoRecorderDelegate {
 public:
  virtual ~YQVideoRecorderDelegate() = default;
  virtual void recorderDidBeginRecording(YQVideoRecorder& recorder) = 0;
  virtual void recorderDidEndRecording(YQVideoRecorder& recorder) = 0;
  // The recording ended: the file is complete, or (with an error) deleted.
  virtual void recorder(YQVideoRecorder& recorder, const std::filesystem::path& outputFilePath,
                        const std::optional<platform::Error>& error) = 0;
};
