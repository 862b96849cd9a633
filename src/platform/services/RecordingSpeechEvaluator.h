#pragma once

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Timer.h"
#include "platform/services/SpeechEvaluator.h"
#include "platform/services/SpeechSampleSource.h"

namespace platform {

// The stand-in engine. It records as the engine does, only with the microphone allowed (asking
// while undecided; else it reports an error): at each start it takes the samples of
// its source and writes them as PCM (16-bit little-endian) under the audio-path name in its log
// folder, only for a plain file name. Tests script each start as timed steps on the main queue;
// without a script it reports the samples' level, the begin and end of speech and one last
// result: the bytes of "speech/result.xml" in the home folder (read at each answer), else the
// resource "speech-result.xml". Silent samples answer no bytes.
class RecordingSpeechEvaluator : public SpeechEvaluator {
 public:
  // The engine's error when it may not record.
  static constexpr int kNoRecordPermission = 20006;
  struct Step {
    enum class Kind { Volume, Begin, End, Results, Error, Cancel };
    double at = 0;  // seconds after the start
    Kind kind = Kind::Results;
    int volume = 0;
    std::optional<std::string> bytes;
    bool isLast = true;
    SpeechError error;
    bool resultFile = false;  // Results: the result file's bytes, read when answered

    static Step volumeAt(double at, int volume);
    static Step beginAt(double at);
    static Step endAt(double at);
    static Step resultsAt(double at, std::optional<std::string> bytes, bool isLast);
    static Step errorAt(double at, SpeechError error);
    static Step cancelAt(double at);
  };
  struct Start {
    std::string text;
    std::map<std::string, std::string> parameters;
    std::optional<std::filesystem::path> recording;  // the file written, if any
  };

  ~RecordingSpeechEvaluator() override;

  void setLogLevel(int level) override { logLevel_ = level; }
  void setShowLog(bool show) override { showLog_ = show; }
  void setLogFolder(const std::filesystem::path& folder) override { logFolder_ = folder; }
  bool createUtility(const std::string& params) override;
  void setDelegate(std::weak_ptr<SpeechEvaluatorDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  bool setParameter(const std::string& value, const std::string& key) override;
  std::optional<std::string> parameterForKey(const std::string& key) const override;
  void startListening(const std::string& text, const std::optional<std::string>& params) override;
  void cancel() override;

  // Scripting.
  void setSampleSource(SpeechSampleSource source) { source_ = std::move(source); }
  // The next start plays these steps instead of answering by itself.
  void scriptNextStart(std::vector<Step> steps) { scripts_.push_back(std::move(steps)); }
  // The input level (0 to 30) of samples: their loudness on the engine's scale.
  static int levelOf(const std::vector<std::int16_t>& samples);

  // Records.
  std::optional<int> logLevel() const { return logLevel_; }
  std::optional<bool> showLog() const { return showLog_; }
  const std::optional<std::filesystem::path>& logFolder() const { return logFolder_; }
  const std::vector<std::string>& utilityParams() const { return utilityParams_; }
  // Every parameter set, in order (key, value).
  const std::vector<std::pair<std::string, std::string>>& parameterLog() const {
    return parameterLog_;
  }
  const std::vector<Start>& starts() const { return starts_; }
  int cancelCount() const { return cancels_; }
  bool isListening() const { return listening_; }

 private:
  std::optional<std::filesystem::path> writeRecording(const std::vector<std::int16_t>& samples);
  std::vector<Step> answerBySelf(const std::vector<std::int16_t>& samples) const;
  void play(const Step& step);
  // Takes the samples and plays the script (or answers), or reports that it may not record.
  void record(const std::string& text, bool allowed);

  std::optional<int> logLevel_;
  std::optional<bool> showLog_;
  std::optional<std::filesystem::path> logFolder_;
  std::vector<std::string> utilityParams_;
  std::weak_ptr<SpeechEvaluatorDelegate> delegate_;
  std::map<std::string, std::string> parameters_;
  std::vector<std::pair<std::string, std::string>> parameterLog_;
  std::vector<Start> starts_;
  std::deque<std::vector<Step>> scripts_;
  SpeechSampleSource source_;
  std::vector<TimerPtr> pending_;
  bool listening_ = false;
  // Counts starts and cancels, so a late permission answer knows whether it still counts.
  std::shared_ptr<unsigned long> startCount_ = std::make_shared<unsigned long>(0);
  int cancels_ = 0;
};

}  // namespace platform
