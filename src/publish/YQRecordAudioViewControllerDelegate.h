#pragma once

#include <filesystem>
#include <optional>
#include <string>

class YQRecordAudioViewController;

// Told when the audio recorder hands its recording back.
class YQRecordAudioViewControllerDelegate {
 public:
  virtual ~YQRecordAudioViewControllerDelegate() = default;
  // `fileUrl`: the MP3 file, none when nothing was recorded; `durationFormat`: "mm:ss".
  virtual void didRecordAudioViewController(YQRecordAudioViewController& recorder,
                                            const std::optional<std::filesystem::path>& fileUrl,
                                            const std::string& durationFormat) = 0;
};
