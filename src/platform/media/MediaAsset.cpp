/*
 * Turns an address into a source of bytes and probes those bytes as they arrive until the asset is
 * known to be loaded or failed. load() starts the source, whose events come back through
 * progressed(), completed() and failed(); the first two call probeIfDue(), which sends a probe to
 * a worker and hands its result to probed(). Both probed() and failed() write the state first,
 * then call settle() for the waiting callbacks and changed() for the handlers, so callers find the
 * new state. Everything but the probe itself runs on the main queue and shares the members without
 * a lock.
 */
#include "platform/media/MediaAsset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>
#include <limits>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Numbers.h"
#include "platform/base/Text.h"
#include "platform/media/FileMediaSource.h"
#include "platform/media/LoaderMediaSource.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/NetworkMediaSource.h"

namespace platform {

namespace {

// Bytes a stream gathers before its first probe; a probe that needs more waits for twice as
// many (or the end), so a large file is not read again and again.
constexpr std::int64_t kFirstProbeBytes = 16 * 1024;
// The step outweighs doubling while little has arrived: a probe at 16384 bytes that needs more
// waits for 81920, not 32768, and the next one for 163840.
constexpr std::int64_t kMinimumProbeStep = 64 * 1024;

std::string schemeOf(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos) return "";
  return Text::asciiLowercased(url.substr(0, colon));
}

std::shared_ptr<MediaSource> sourceFor(const std::string& url, ResourceLoader& loader) {
  const auto scheme = schemeOf(url);
  if (scheme.empty()) return std::make_shared<FileMediaSource>(url);
  if (scheme == "file") return std::make_shared<FileMediaSource>(url.substr(7));
  if (scheme == "http" || scheme == "https") return std::make_shared<NetworkMediaSource>(url);
  return std::make_shared<LoaderMediaSource>(url, loader);
}

}  // namespace

std::shared_ptr<MediaAsset> MediaAsset::withURL(const std::string& url) {
  return std::make_shared<MediaAsset>(url);
}

MediaAsset::MediaAsset(std::string url) : url_(std::move(url)) {}

MediaAsset::~MediaAsset() {
  if (source_) source_->cancel();
}

void MediaAsset::load() {
  if (state_ != State::Idle) return;
  state_ = State::Loading;
  nextProbeAt_ = kFirstProbeBytes;
  source_ = sourceFor(url_, resourceLoader_);
  // The listener holds the asset weakly, because the asset owns the source and a strong pointer
  // would keep both alive in a cycle. This needs an asset owned by a shared_ptr, as withURL()
  // makes it; otherwise the weak pointer is empty and every event is dropped.
  std::weak_ptr<MediaAsset> weak = weak_from_this();
  MediaSource::Listener listener;
  listener.progressed = [weak] {
    if (auto self = weak.lock()) self->progressed();
  };
  listener.completed = [weak] {
    if (auto self = weak.lock()) self->completed();
  };
  listener.failed = [weak](const Error& error) {
    if (auto self = weak.lock()) self->failed(error);
  };
  source_->start(std::move(listener));
}

void MediaAsset::loadValuesAsynchronously(const std::vector<std::string>& keys,
                                          std::function<void()> done) {
  // Keys are not fetched one by one. They only decide whether statusOfValue() says Loading or
  // Unknown while the one load runs; afterwards any key gets the same answer.
  keys_.insert(keys.begin(), keys.end());
  if (state_ == State::Loaded || state_ == State::Failed) {
    if (done) MainQueue::shared().async(std::move(done));
    return;
  }
  if (done) waiting_.push_back(std::move(done));
  load();
}

MediaAsset::KeyStatus MediaAsset::statusOfValue(const std::string& key) const {
  switch (state_) {
    case State::Loaded:
      return KeyStatus::Loaded;
    case State::Failed:
      return KeyStatus::Failed;
    case State::Loading:
      return keys_.count(key) ? KeyStatus::Loading : KeyStatus::Unknown;
    case State::Idle:
      break;
  }
  return KeyStatus::Unknown;
}

bool MediaAsset::isPlayable() const { return state_ == State::Loaded && info_.playable; }

double MediaAsset::duration() const {
  // A source that fails after loading leaves info_ in place, so the length is still told while
  // isPlayable() turns false.
  return info_.playable ? info_.duration : std::numeric_limits<double>::quiet_NaN();
}

void MediaAsset::cancelLoading() {
  if (!source_) return;
  source_->cancel();
  // A cancelled source reports nothing more, so the failure is raised here; without it the
  // callbacks in waiting_ would not run. An asset already loaded keeps its state.
  if (state_ == State::Loading) failed(Error::net(Error::kCancelled, "cancelled"));
}

std::int64_t MediaAsset::bytesAvailable() const { return source_ ? source_->available() : 0; }

std::int64_t MediaAsset::totalBytes() const { return source_ ? source_->total() : -1; }

bool MediaAsset::isComplete() const { return source_ && source_->isComplete(); }

std::optional<std::filesystem::path> MediaAsset::completeFile() const {
  if (!isComplete()) return std::nullopt;
  return source_->file();
}

double MediaAsset::loadedDuration(double position) const {
  if (!info_.playable) return 0;
  if (isComplete() || std::isinf(info_.duration)) return info_.duration;
  const auto total = totalBytes();
  if (total <= 0 || info_.duration <= 0) return 0;
  // Bytes and time are taken as proportional, as for a constant bit rate.
  const auto offset =
      Numbers::clampedWhole<std::int64_t>(position / info_.duration * static_cast<double>(total));
  // With 200 s in 4000000 bytes, position 50 gives offset 1000000; if the bytes from there reach
  // 3000000, the answer is 150 s.
  const auto end = source_->availableFrom(std::clamp<std::int64_t>(offset, 0, total));
  return info_.duration * static_cast<double>(end) / static_cast<double>(total);
}

void MediaAsset::requestFrom(double position) {
  const auto total = totalBytes();
  // An endless stream has no byte for a position: dividing by infinity would give offset 0 and ask
  // for the start again.
  if (!source_ || !info_.playable || total <= 0 || !std::isfinite(info_.duration) ||
      info_.duration <= 0) {
    return;
  }
  const auto offset =
      Numbers::clampedWhole<std::int64_t>(position / info_.duration * static_cast<double>(total));
  source_->requestFrom(std::clamp<std::int64_t>(offset, 0, total));
}

MediaAsset::ChangeId MediaAsset::addChangeHandler(std::function<void()> handler) {
  const auto id = nextHandler_++;
  handlers_[id] = std::move(handler);
  return id;
}

void MediaAsset::removeChangeHandler(ChangeId id) { handlers_.erase(id); }

void MediaAsset::progressed() {
  probeIfDue();
  changed();
}

void MediaAsset::completed() {
  probeIfDue();
  changed();
}

void MediaAsset::failed(const Error& error) {
  if (state_ == State::Failed) return;
  Log::warning("media: " + url_ + " failed: " + error.text());
  state_ = State::Failed;
  error_ = error;
  if (source_) source_->cancel();
  settle();
  changed();
}

void MediaAsset::probeIfDue() {
  // One probe at a time. Events during a probe start no second one; probed() calls back here if it
  // still needs bytes.
  if (probing_ || !source_) return;
  const bool complete = source_->isComplete();
  // A stream that told no length may turn out to end: its length is read again then.
  const bool endedStream = state_ == State::Loaded && complete && std::isinf(info_.duration);
  if (state_ != State::Loading && !endedStream) return;
  const auto available = source_->available();
  if (!complete && (available == 0 || available < nextProbeAt_)) return;
  probing_ = true;
  // Once complete, the bytes present are the whole length, even if none was announced. Passing
  // them as the total makes probePartial() judge the file as finished.
  const auto total = complete ? available : source_->total();
  const auto path = source_->file().string();
  // The probe runs on a worker; the main queue takes its result on its next turn, waiting for
  // the worker if need be, so the result's turn does not depend on the worker's speed.
  auto promise = std::make_shared<std::promise<MediaProbe::Result>>();
  std::shared_future<MediaProbe::Result> result = promise->get_future().share();
  BackgroundPool::shared().async([promise, path, available, total] {
    promise->set_value(MediaProbe::probePartial(path, available, total));
  });
  std::weak_ptr<MediaAsset> weak = weak_from_this();
  MainQueue::shared().async([weak, result, available] {
    const auto& outcome = result.get();
    auto self = weak.lock();
    if (!self) return;
    self->probed(outcome.outcome == MediaProbe::Outcome::NeedsMoreBytes, outcome.info, available);
  });
}

void MediaAsset::probed(bool needsMoreBytes, const MediaInfo& info, std::int64_t probedBytes) {
  probing_ = false;
  // This is the second reading of an ended stream. Only the length is taken over, and a reading
  // that fails leaves the asset playable as before.
  if (state_ == State::Loaded && std::isinf(info_.duration)) {
    if (!needsMoreBytes && info.playable) info_.duration = info.duration;
    changed();
    return;
  }
  // The asset failed or was cancelled while the probe ran, so its result no longer counts.
  if (state_ != State::Loading) return;
  if (needsMoreBytes) {
    nextProbeAt_ = std::max(probedBytes * 2, probedBytes + kMinimumProbeStep);
    // More bytes, or the end, may have arrived during the probe, and no further event need follow,
    // so the new threshold is checked at once.
    probeIfDue();
    return;
  }
  info_ = info;
  state_ = State::Loaded;
  // Bytes that do not play still count as Loaded, with error_ telling why; Failed is left to
  // fetching and cancelling.
  if (!info_.playable) {
    Log::warning("media: " + url_ + " does not play: " + info_.reason);
    error_ = MediaError::make(MediaError::kCannotDecode, info_.reason);
    if (source_) source_->cancel();
  }
  settle();
  changed();
}

void MediaAsset::settle() {
  // The list is emptied before anything is posted, so each callback is queued once.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) MainQueue::shared().async(std::move(done));
}

void MediaAsset::changed() {
  // Handlers may add or remove handlers while they run, so the loop walks a copy. The lookup skips
  // one removed meanwhile, and one added meanwhile waits for the next change.
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) {
    if (handlers_.count(id)) handler();
  }
}

}  // namespace platform
