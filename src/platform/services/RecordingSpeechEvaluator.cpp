/*
 * Imitates a speech evaluator with timers on the main queue. startListening checks the microphone
 * permission, then record takes the samples, saves them and schedules steps, either scripted or
 * made by answerBySelf, and play turns each step into a delegate call. The pending timers, the
 * listening flag and the start counter are shared by all of this: a new start or a cancel drops
 * the timers and raises the counter, so nothing from an earlier start reaches the delegate as a
 * step.
 */
#include "platform/services/RecordingSpeechEvaluator.h"

#include <cmath>
#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"

namespace platform {

namespace {

// No value means the file could not be opened; an empty file gives empty bytes, which callers
// treat as found.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only a plain name stays inside the log folder.
bool isPlainFileName(const std::string& name) {
  // The explicit length 3 keeps the zero character in the set; without it the text would end there
  // and names containing one would pass.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

using Step = RecordingSpeechEvaluator::Step;

Step Step::volumeAt(double at, int volume) {
  Step step;
  step.at = at;
  step.kind = Kind::Volume;
  step.volume = volume;
  return step;
}

Step Step::beginAt(double at) {
  Step step;
  step.at = at;
  step.kind = Kind::Begin;
  return step;
}

Step Step::endAt(double at) {
  Step step;
  step.at = at;
  step.kind = Kind::End;
  return step;
}

Step Step::resultsAt(double at, std::optional<std::string> bytes, bool isLast) {
  Step step;
  step.at = at;
  step.kind = Kind::Results;
  step.bytes = std::move(bytes);
  step.isLast = isLast;
  return step;
}

Step Step::errorAt(double at, SpeechError error) {
  Step step;
  step.at = at;
  step.kind = Kind::Error;
  step.error = std::move(error);
  return step;
}

Step Step::cancelAt(double at) {
  Step step;
  step.at = at;
  step.kind = Kind::Cancel;
  return step;
}

RecordingSpeechEvaluator::~RecordingSpeechEvaluator() {
  // The timers' callbacks hold a bare pointer to this object, so they must not fire once it is
  // gone.
  for (auto& timer : pending_) timer->invalidate();
}

bool RecordingSpeechEvaluator::createUtility(const std::string& params) {
  utilityParams_.push_back(params);
  // Needs at least one character after the prefix: "appid=" is refused, "appid=1" accepted.
  return params.rfind("appid=", 0) == 0 && params.size() > 6;
}

bool RecordingSpeechEvaluator::setParameter(const std::string& value, const std::string& key) {
  parameterLog_.emplace_back(key, value);
  // An empty "params" is a reset of all parameters, not a value to store; the log still shows the
  // call.
  if (key == "params" && value.empty()) {
    parameters_.clear();
    return true;
  }
  parameters_[key] = value;
  return true;
}

std::optional<std::string> RecordingSpeechEvaluator::parameterForKey(const std::string& key) const {
  auto it = parameters_.find(key);
  if (it == parameters_.end()) return std::nullopt;
  return it->second;
}

int RecordingSpeechEvaluator::levelOf(const std::vector<std::int16_t>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (auto sample : samples) sum += static_cast<double>(sample) * sample;
  const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
  if (rms < 100) return 0;  // below the noise floor: silence
  // Loudness above the floor is at least 1: an rms of 100 gives 1, 2500 gives 3, and 29000 or more
  // gives 30.
  return std::min(30, 1 + static_cast<int>(rms / 1000));
}

std::optional<std::filesystem::path> RecordingSpeechEvaluator::writeRecording(
    const std::vector<std::int16_t>& samples) {
  auto name = parameterForKey("ise_audio_path");
  if (!name || !logFolder_ || !isPlainFileName(*name)) return std::nullopt;
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (auto sample : samples) {
    // Going through the unsigned type gives the two's complement bits: -2 becomes 0xFFFE, written
    // as FE then FF.
    const auto value = static_cast<std::uint16_t>(sample);
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
  }
  std::error_code error;
  std::filesystem::create_directories(*logFolder_, error);
  const auto path = *logFolder_ / *name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing first flushes the data, so the check below also catches a failed write, or a folder
  // that could not be made.
  out.close();
  if (!out) return std::nullopt;
  return path;
}

std::vector<RecordingSpeechEvaluator::Step> RecordingSpeechEvaluator::answerBySelf(
    const std::vector<std::int16_t>& samples) const {
  const int level = levelOf(samples);
  // One second per 16000 samples, at least half a second so that the end follows the begin at 0.2:
  // 48000 samples end at 3.0 and answer at 3.3.
  const double end = std::max(0.5, static_cast<double>(samples.size()) / 16000);
  std::vector<Step> steps;
  steps.push_back(Step::volumeAt(0.1, level));
  if (level > 0) steps.push_back(Step::beginAt(0.2));
  steps.push_back(Step::endAt(end));
  auto result = Step::resultsAt(end + 0.3, std::nullopt, true);
  result.resultFile = level > 0;
  steps.push_back(result);
  return steps;
}

void RecordingSpeechEvaluator::startListening(const std::string& text,
                                              const std::optional<std::string>&) {
  for (auto& timer : pending_) timer->invalidate();
  pending_.clear();
  listening_ = true;
  const auto start = ++*startCount_;
  // As the engine does, it records only with the microphone allowed, asking when undecided.
  switch (Permissions::shared().microphone()) {
    case AuthorizationStatus::Authorized:
      record(text, true);
      return;
    case AuthorizationStatus::NotDetermined: {
      // Holds the counter weakly so that it also tells whether the evaluator still exists: the
      // destructor frees it, and the lock below then fails before any member is read.
      std::weak_ptr<unsigned long> count = startCount_;
      Permissions::shared().requestMicrophone([this, count, start, text](bool granted) {
        MainQueue::shared().async([this, count, start, text, granted] {
          // Only while this start is still the evaluator's last one and not cancelled.
          auto alive = count.lock();
          if (!alive || *alive != start || !listening_) return;
          record(text, granted);
        });
      });
      return;
    }
    default:
      record(text, false);
  }
}

void RecordingSpeechEvaluator::record(const std::string& text, bool allowed) {
  if (!allowed) {
    // A refused start is still recorded, without a file, and leaves the scripted steps for the
    // next allowed one.
    starts_.push_back({text, parameters_, std::nullopt});
    pending_.push_back(MainQueue::shared().after(0, [this] {
      play(Step::errorAt(0, {kNoRecordPermission, "no permission to record"}));
    }));
    return;
  }
  const auto samples = source_ ? source_() : std::vector<std::int16_t>();
  // The parameters are copied, so later changes do not alter this record. Without a source the
  // samples are empty, and the file, if one is named, is too.
  starts_.push_back({text, parameters_, writeRecording(samples)});

  std::vector<Step> steps;
  if (!scripts_.empty()) {
    steps = std::move(scripts_.front());
    scripts_.pop_front();
  } else {
    steps = answerBySelf(samples);
  }
  for (const auto& step : steps) {
    // Each timer keeps its own copy of the step, since the list ends with this method.
    pending_.push_back(MainQueue::shared().after(step.at, [this, step] { play(step); }));
  }
}

void RecordingSpeechEvaluator::play(const Step& step) {
  using Kind = Step::Kind;
  // Held for the whole step, so the delegate cannot vanish during its callback; without one the
  // step still updates the state.
  auto delegate = delegate_.lock();
  switch (step.kind) {
    case Kind::Volume:
      if (delegate) delegate->onVolumeChanged(step.volume, std::string());
      break;
    case Kind::Begin:
      if (delegate) delegate->onBeginOfSpeech();
      break;
    case Kind::End:
      if (delegate) delegate->onEndOfSpeech();
      break;
    case Kind::Results: {
      std::optional<std::string> bytes = step.bytes;
      if (step.resultFile) {
        bytes = readFile(Folders::home() / "speech" / "result.xml");
        if (!bytes) bytes = readFile(Folders::resource("speech-result.xml"));
      }
      // Cleared before the delegate is told, so it sees the evaluator idle and a start made from
      // the callback is not undone. A result that is not the last leaves listening on.
      if (step.isLast) listening_ = false;
      if (delegate) delegate->onResults(bytes, step.isLast);
      break;
    }
    case Kind::Error:
      listening_ = false;
      if (delegate) delegate->onError(step.error);
      break;
    case Kind::Cancel:
      listening_ = false;
      if (delegate) delegate->onCancel();
      break;
  }
}

void RecordingSpeechEvaluator::cancel() {
  ++cancels_;
  for (auto& timer : pending_) timer->invalidate();
  pending_.clear();
  ++*startCount_;  // a permission answer still on its way starts nothing
  // Cancelling while idle is counted but sends the delegate nothing.
  if (!listening_) return;
  listening_ = false;
  // The notice captures the delegate rather than this object, so it can still be delivered after
  // the evaluator is destroyed.
  std::weak_ptr<SpeechEvaluatorDelegate> delegate = delegate_;
  MainQueue::shared().async([delegate] {
    if (auto d = delegate.lock()) d->onCancel();
  });
}

}  // namespace platform
