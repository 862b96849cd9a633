#pragma once

#include <memory>
#include <optional>
#include <string>

#include "coursetest/ISEResultXmlParserDelegate.h"
#include "coursetest/YQSpeechEvaluationOwner.h"
#include "platform/base/Observable.h"
#include "platform/services/SpeechEvaluator.h"

// What both read-aloud screens do with the speech-evaluation engine: the set-up when the screen
// loads, one evaluation of a sentence (its parameters, the recording named by the sentence's
// MD5), the engine's callbacks, the decoding and parsing of the result and the observable end
// of the evaluation. The screens differ only in their settings and their owner hooks.
class YQSpeechEvaluationSession : public platform::SpeechEvaluatorDelegate,
                                  public ISEResultXmlParserDelegate,
                                  public std::enable_shared_from_this<YQSpeechEvaluationSession> {
 public:
  // The best score the engine gives a reading.
  static constexpr float kMaxScore = 5;
  struct Settings {
    bool consoleLogging = false;
    // The dialog ends an evaluation at every results callback, follow-read at the last.
    bool endsOnEveryResult = true;
  };

  static std::shared_ptr<YQSpeechEvaluationSession> make(
      Settings settings, std::weak_ptr<YQSpeechEvaluationOwner> owner);
  YQSpeechEvaluationSession(Settings settings, std::weak_ptr<YQSpeechEvaluationOwner> owner);

  // Every time the screen loads its view.
  void setupSpeechEngine();
  // Nothing for an empty sentence.
  void startEvaluate(const std::optional<std::string>& sentence);
  // When the screen goes away; nothing before the first evaluation.
  void cancel();

  static std::string filenameWithSentence(const std::string& sentence);
  // The recording's path in the caches folder (no file scheme).
  static std::string pcmURLWithSentence(const std::string& sentence);

  const std::shared_ptr<platform::SpeechEvaluator>& speechEvaluator() const {
    return speechEvaluator_;
  }
  platform::Observable<bool>& isEvaluateEnd() { return isEvaluateEnd_; }
  double recodingVolume() const { return recodingVolume_; }

  // The engine's callbacks.
  void onVolumeChanged(int volume, const std::string& buffer) override;
  void onBeginOfSpeech() override {}
  void onEndOfSpeech() override;
  void onCancel() override;
  void onError(const platform::SpeechError& error) override;
  void onResults(const std::optional<std::string>& results, bool isLast) override;

  // The parser's.
  void onISEResultXmlParserResult(const std::shared_ptr<ISEResult>& result) override;
  void onISEResultXmlParser(platform::XmlEventParser& parser,
                            const platform::XmlParseError& error) override;

 private:
  Settings settings_;
  std::weak_ptr<YQSpeechEvaluationOwner> owner_;
  std::shared_ptr<platform::SpeechEvaluator> speechEvaluator_;
  platform::Observable<bool> isEvaluateEnd_{false};
  double recodingVolume_ = 0;
};
