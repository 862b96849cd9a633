/*
 * Runs one sentence at a time through the shared speech evaluator and passes what comes back to
 * the owner. startEvaluate configures the engine and begins listening; volume, end of speech and
 * cancellation then arrive as callbacks, and onResults decodes the answer and hands it to a
 * parser, whose own callback delivers the score. isEvaluateEnd_ is set false when an evaluation
 * starts and true on an error or a closing result. The owner is held weakly, so a screen that has
 * gone is simply not told.
 */
#include "coursetest/YQSpeechEvaluationSession.h"

#include <algorithm>
#include <cmath>

#include "coursetest/ISEResult.h"
#include "coursetest/ISEResultXmlParser.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/TextEncoding.h"

namespace {
// Value for key, in the order the engine is given them before each evaluation.
const std::pair<const char*, const char*> kParameters[] = {
    {"params", ""},         {"sample_rate", "16000"},      {"text_encoding", "utf-8"},
    {"result_type", "xml"}, {"category", "read_sentence"}, {"language", "en_us"},
    {"vad_bos", "5000"},    {"vad_eos", "1000"},           {"speech_timeout", "180000"},
};
}  // namespace

std::shared_ptr<YQSpeechEvaluationSession> YQSpeechEvaluationSession::make(
    Settings settings, std::weak_ptr<YQSpeechEvaluationOwner> owner) {
  return std::make_shared<YQSpeechEvaluationSession>(settings, std::move(owner));
}

YQSpeechEvaluationSession::YQSpeechEvaluationSession(Settings settings,
                                                     std::weak_ptr<YQSpeechEvaluationOwner> owner)
    : settings_(settings), owner_(std::move(owner)) {}

void YQSpeechEvaluationSession::setupSpeechEngine() {
  auto engine = platform::SpeechEvaluator::sharedEvaluator();
  engine->setLogLevel(-1);
  engine->setShowLog(settings_.consoleLogging);
  engine->setLogFolder(platform::Folders::caches());
  engine->createUtility("appid=" + platform::Config::shared().string("speech.appId"));
}

std::string YQSpeechEvaluationSession::filenameWithSentence(const std::string& sentence) {
  return YQTool::md5(sentence).value_or("");
}

std::string YQSpeechEvaluationSession::pcmURLWithSentence(const std::string& sentence) {
  return (platform::Folders::caches() / (filenameWithSentence(sentence) + ".pcm")).string();
}

void YQSpeechEvaluationSession::startEvaluate(const std::optional<std::string>& sentence) {
  if (YQTool::isEmptyString(sentence)) return;
  speechEvaluator_ = platform::SpeechEvaluator::sharedEvaluator();
  // weak_from_this is empty unless a shared_ptr already owns the session, as make arranges;
  // without one no callback could reach it.
  speechEvaluator_->setDelegate(weak_from_this());
  for (const auto& [key, value] : kParameters) speechEvaluator_->setParameter(value, key);
  // The same name that pcmURLWithSentence builds, so the recording can be found again from the
  // sentence alone.
  speechEvaluator_->setParameter(filenameWithSentence(*sentence) + ".pcm", "ise_audio_path");
  speechEvaluator_->startListening(*sentence, std::nullopt);
  isEvaluateEnd_ = false;
}

void YQSpeechEvaluationSession::cancel() {
  if (speechEvaluator_) speechEvaluator_->cancel();
}

void YQSpeechEvaluationSession::onVolumeChanged(int volume, const std::string&) {
  recodingVolume_ = volume;
  if (auto owner = owner_.lock()) owner->volumeDidChange(recodingVolume_);
}

void YQSpeechEvaluationSession::onEndOfSpeech() {
  if (auto owner = owner_.lock()) owner->endRecording();
}

void YQSpeechEvaluationSession::onCancel() {
  if (auto owner = owner_.lock()) owner->endRecording();
}

// An error only ends the evaluation: from here neither endRecording nor a score reaches the owner.
void YQSpeechEvaluationSession::onError(const platform::SpeechError&) { isEvaluateEnd_ = true; }

void YQSpeechEvaluationSession::onResults(const std::optional<std::string>& results, bool isLast) {
  if (results) {
    // The result is read as GB18030 unless the engine's result_encoding is exactly utf-8. Text
    // that cannot be decoded reaches the parser as an empty document.
    const bool utf8 =
        speechEvaluator_ && speechEvaluator_->parameterForKey("result_encoding") == "utf-8";
    auto text = platform::TextEncoding::decode(*results, utf8 ? "UTF-8" : "GB18030");
    ISEResultXmlParser parser;
    parser.setDelegate(weak_from_this());
    parser.parserXml(text.value_or(""));
  } else if (isLast) {
    YQTool::showMessage("没听到任何声音哦");
  }
  // Without endsOnEveryResult only the callback marked isLast ends the evaluation, though earlier
  // results are still parsed.
  if (settings_.endsOnEveryResult || isLast) isEvaluateEnd_ = true;
}

void YQSpeechEvaluationSession::onISEResultXmlParserResult(
    const std::shared_ptr<ISEResult>& result) {
  // A document without an evaluation gives no score, not a score of 0.
  if (!result) return;
  // The engine scores from 0 to 5; anything else is a damaged document. It is held to that
  // range before any screen works with it, so no practice score leaves 0-100.
  float score = result->total_score;
  // NaN fails both comparisons and would pass through std::clamp unchanged, so it is tested by
  // itself and becomes 0; 7.2 becomes 5 and -1 becomes 0.
  if (std::isnan(score) || score < 0 || score > kMaxScore) {
    platform::Log::info("speech score out of range: " + std::to_string(score));
    score = std::isnan(score) ? 0 : std::clamp(score, 0.0f, kMaxScore);
  }
  if (auto owner = owner_.lock()) owner->evaluationDidScore(score);
}

void YQSpeechEvaluationSession::onISEResultXmlParser(platform::XmlEventParser&,
                                                     const platform::XmlParseError& error) {
  // The parser stops itself once it has delivered the result: that stop is no fault.
  if (error.code == platform::XmlParseError::kAborted) return;
  platform::Log::info("error " + error.description());
}
