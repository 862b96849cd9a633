#include "platform/services/SpeechEvaluator.h"

#include <mutex>

#include "platform/media/Microphone.h"
#include "platform/services/RecordingSpeechEvaluator.h"

namespace platform {

namespace {
std::mutex& evaluatorMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<SpeechEvaluator>& evaluator() {
  static std::shared_ptr<SpeechEvaluator> e;
  return e;
}
}  // namespace

std::shared_ptr<SpeechEvaluator> SpeechEvaluator::sharedEvaluator() {
  std::lock_guard lock(evaluatorMutex());
  if (!evaluator()) {
    // The stand-in hears what the microphone hears.
    auto standIn = std::make_shared<RecordingSpeechEvaluator>();
    // The microphone is looked up when samples are asked for, not here.
    standIn->setSampleSource([] { return Microphone::shared().heardSamples(); });
    evaluator() = standIn;
  }
  return evaluator();
}

void SpeechEvaluator::install(std::shared_ptr<SpeechEvaluator> replacement) {
  std::lock_guard lock(evaluatorMutex());
  evaluator() = std::move(replacement);
}

}  // namespace platform
