#pragma once

#include <optional>
#include <string>

namespace platform {

// Why an evaluation failed.
struct SpeechError {
  int code = 0;
  std::string description;
};

// What the speech-evaluation engine reports, always on the main queue.
class SpeechEvaluatorDelegate {
 public:
  virtual ~SpeechEvaluatorDelegate() = default;
  // The input level (0 to 30) and the audio buffer it was measured on.
  virtual void onVolumeChanged(int volume, const std::string& buffer) = 0;
  virtual void onBeginOfSpeech() = 0;
  virtual void onEndOfSpeech() = 0;
  virtual void onCancel() = 0;
  virtual void onError(const SpeechError& error) = 0;
  // The result document's bytes (none when nothing was heard) and whether it is the last.
  virtual void onResults(const std::optional<std::string>& results, bool isLast) = 0;
};

}  // namespace platform
