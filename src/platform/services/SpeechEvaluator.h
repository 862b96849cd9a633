#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/SpeechEvaluatorDelegate.h"

namespace platform {

// The cloud speech-evaluation engine: set up with a log level, console logging, a log folder
// (where relative audio paths are stored) and the application id ("appid=..."); one shared
// evaluator with parameters by key that records from the microphone, stores the recording as
// 16 kHz PCM under the "ise_audio_path" name and reports to its delegate on the main queue.
class SpeechEvaluator {
 public:
  virtual ~SpeechEvaluator() = default;

  // The evaluator of the process (the recording stand-in unless one was installed); the same
  // object on every call.
  static std::shared_ptr<SpeechEvaluator> sharedEvaluator();
  static void install(std::shared_ptr<SpeechEvaluator> evaluator);

  // Set-up.
  virtual void setLogLevel(int level) = 0;
  virtual void setShowLog(bool show) = 0;
  virtual void setLogFolder(const std::filesystem::path& folder) = 0;
  // Registers the application ("appid=..."); true when the engine accepted the text.
  virtual bool createUtility(const std::string& params) = 0;

  // Evaluation.
  virtual void setDelegate(std::weak_ptr<SpeechEvaluatorDelegate> delegate) = 0;
  // "params" with an empty value clears the earlier parameters.
  virtual bool setParameter(const std::string& value, const std::string& key) = 0;
  virtual std::optional<std::string> parameterForKey(const std::string& key) const = 0;
  // Starts recording and evaluating `text` (UTF-8 bytes).
  virtual void startListening(const std::string& text,
                              const std::optional<std::string>& params) = 0;
  // Stops a running evaluation (then reports a cancel); harmless when none runs.
  virtual void cancel() = 0;
};

}  // namespace platform
