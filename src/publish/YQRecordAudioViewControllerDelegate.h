#pragma once

#include <filesystem>
#include <string>

class YQRecordAudioViewController;

// Receives the audio recorder's take: the MP3 file and its length as "mm:ss".
class YQRecordAudioViewControllerDelegate {
 public:
  virtual ~YQRecordAudioViewControllerDelegate() = default;
  virtual void didRecordAudioViewController(YQRecordAudioViewController& controller,
                                            const std::filesystem::path& fileUrl,
                                            const std::string& durationFormat) = 0;
};
