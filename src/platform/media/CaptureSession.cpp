#include "platform/media/CaptureSession.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/CameraScene.h"

namespace platform {

namespace {
constexpr std::int32_t kVideoTimescale = 90000;

bool allowed(MediaType type) {
  return CaptureDevice::authorizationStatusForMediaType(type) == AuthorizationStatus::Authorized;
}

// The sessions that run, for the program's end; never destroyed, as sessions may outlive it.
struct RunningSessions {
  std::mutex mutex;
  std::vector<CaptureSession*> sessions;
};

RunningSessions& runningSessions() {
  static auto* running = new RunningSessions;
  return *running;
}

void setRunning(CaptureSession* session, bool running) {
  auto& registry = runningSessions();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.sessions, session);
  if (running) registry.sessions.push_back(session);
}
}  // namespace

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession() {
  setRunning(this, false);
  {
    std::lock_guard lock(mutex_);
    stopClocks();
  }
  captureQueue_.sync([] {});
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ++generation_;
  }
  for (const auto& output : outputs_) {
    output->drain();
    output->setBelongsToSession(false);
  }
}

SessionPreset CaptureSession::sessionPreset() const {
  std::lock_guard lock(mutex_);
  return preset_;
}

bool CaptureSession::canSetSessionPreset(SessionPreset) const { return true; }

void CaptureSession::setSessionPreset(SessionPreset preset) {
  std::lock_guard lock(mutex_);
  preset_ = preset;
}

bool CaptureSession::canAddInput(const CaptureDeviceInputPtr& input) const {
  if (!input) return false;
  std::lock_guard lock(mutex_);
  return std::none_of(inputs_.begin(), inputs_.end(), [&](const CaptureDeviceInputPtr& held) {
    return held == input || held->mediaType() == input->mediaType();
  });
}

void CaptureSession::addInput(const CaptureDeviceInputPtr& input) {
  if (!canAddInput(input)) return;
  std::lock_guard lock(mutex_);
  inputs_.push_back(input);
  if (running_ && configuring_ == 0) restartClocks();
}

void CaptureSession::removeInput(const CaptureDeviceInputPtr& input) {
  std::lock_guard lock(mutex_);
  std::erase(inputs_, input);
  if (running_ && configuring_ == 0) restartClocks();
}

std::vector<CaptureDeviceInputPtr> CaptureSession::inputs() const {
  std::lock_guard lock(mutex_);
  return inputs_;
}

bool CaptureSession::canAddOutput(const CaptureOutputPtr& output) const {
  return output && !output->belongsToSession();
}

void CaptureSession::addOutput(const CaptureOutputPtr& output) {
  if (!canAddOutput(output)) return;
  output->setBelongsToSession(true);
  std::lock_guard lock(mutex_);
  outputs_.push_back(output);
}

void CaptureSession::removeOutput(const CaptureOutputPtr& output) {
  {
    std::lock_guard lock(mutex_);
    if (std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end()) return;
    std::erase(outputs_, output);
  }
  // Once removed it is handed nothing more (its delegate's queue may still hold deliveries).
  captureQueue_.sync([] {});
  output->setBelongsToSession(false);
}

std::vector<CaptureOutputPtr> CaptureSession::outputs() const {
  std::lock_guard lock(mutex_);
  return outputs_;
}

void CaptureSession::beginConfiguration() {
  // Frames already taken are made with the configuration they were taken in.
  captureQueue_.sync([] {});
  std::lock_guard lock(mutex_);
  ++configuring_;
}

void CaptureSession::commitConfiguration() {
  std::lock_guard lock(mutex_);
  if (configuring_ == 0) return;
  if (--configuring_ == 0 && running_) restartClocks();
}

void CaptureSession::startRunning() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  running_ = true;
  setRunning(this, true);
  startTime_ = MainQueue::shared().now();
  audioTicks_ = std::make_shared<std::int64_t>(0);
  soundDevice_.reset();  // each run hears the microphone's file from its start
  restartClocks();
}

void CaptureSession::stopRunning() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopClocks();
  }
  // Frames and sound already taken are made and handed to the outputs, which deliver them.
  captureQueue_.sync([] {});
  std::vector<CaptureOutputPtr> outputs;
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ++generation_;
    outputs = outputs_;
  }
  setRunning(this, false);
  for (const auto& output : outputs) output->drain();
}

void CaptureSession::stopAllRunning() {
  std::vector<CaptureSessionPtr> running;
  {
    auto& registry = runningSessions();
    std::lock_guard lock(registry.mutex);
    // A session being destroyed stops itself (and waits here to leave the list).
    for (auto* session : registry.sessions) {
      if (auto owned = session->weak_from_this().lock()) running.push_back(std::move(owned));
    }
  }
  for (const auto& session : running) session->stopRunning();
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_ && !lostDevice();
}

bool CaptureSession::lostDevice() const {
  return std::any_of(inputs_.begin(), inputs_.end(),
                     [](const auto& input) { return !input->device()->isConnected(); });
}

CaptureDeviceInputPtr CaptureSession::inputOf(MediaType type) const {
  for (const auto& input : inputs_) {
    if (input->mediaType() == type) return input;
  }
  return nullptr;
}

bool CaptureSession::flows(std::uint64_t generation) const {
  return running_ && configuring_ == 0 && generation == generation_;
}

void CaptureSession::stopClocks() {
  if (videoTimer_) videoTimer_->invalidate();
  if (audioTimer_) audioTimer_->invalidate();
  videoTimer_.reset();
  audioTimer_.reset();
}

void CaptureSession::restartClocks() {
  stopClocks();
  // The capture jobs hold the session plainly: its end waits for its capture queue, so it
  // outlives each of them, and a job holding it could drop its owner's last reference there,
  // after the owner let it go.
  const auto generation = ++generation_;
  std::weak_ptr<CaptureSession> weak = weak_from_this();
  auto& queue = MainQueue::shared();
  // Each clock counts its own ticks from when it starts: frame n is the n-th tick.
  if (auto camera = inputOf(MediaType::Video)) {
    auto scene = camera->device()->scene();
    frameRate_ = scene ? scene->frameRate() : 30;
    videoTimer_ = queue.every(
        1.0 / frameRate_,
        [weak, generation] {
          // A frame's time is the clock's when the camera took it.
          const double at = MainQueue::shared().now();
          if (auto self = weak.lock()) {
            self->captureQueue_.async(
                [session = self.get(), generation, at] { session->captureVideo(generation, at); });
          }
        },
        true);
  }
  auto microphone = inputOf(MediaType::Audio);
  auto device = microphone ? microphone->device() : nullptr;
  if (device != soundDevice_ || !device) {
    // The microphone hears its file from the start of each capture with it.
    soundDevice_ = device;
    sound_.reset();
    if (device) {
      if (auto file = device->soundFile()) {
        std::string error;
        sound_ = AudioFileReader::open(*file, kAudioSampleRate, kAudioChannels, error);
      }
    }
  }
  if (microphone) {
    // Audio buffers follow one another without a gap, across configuration changes too.
    auto ticks = audioTicks_;
    audioTimer_ = queue.every(
        static_cast<double>(kAudioFramesPerBuffer) / kAudioSampleRate,
        [weak, generation, ticks] {
          const auto index = (*ticks)++;
          if (auto self = weak.lock()) {
            self->captureQueue_.async([session = self.get(), generation, index] {
              session->captureAudio(generation, index);
            });
          }
        },
        true);
  }
}

void CaptureSession::captureVideo(std::uint64_t generation, double at) {
  CaptureDeviceInputPtr camera;
  std::vector<CaptureOutputPtr> outputs;
  FrameSize size;
  double rate;
  {
    std::lock_guard lock(mutex_);
    if (!flows(generation)) return;
    camera = inputOf(MediaType::Video);
    outputs = outputs_;
    size = frameSizeOfPreset(preset_);
    rate = frameRate_;
  }
  // A camera taken away gives no more frames (the session stops running until it is back).
  if (!camera || !camera->device()->isConnected()) return;
  std::erase_if(outputs, [](const CaptureOutputPtr& o) { return o->takes() != MediaType::Video; });
  if (outputs.empty()) return;
  auto scene = allowed(MediaType::Video) ? camera->device()->scene() : nullptr;
  auto pixels = scene ? scene->nextFrame(size) : CameraScene::blackFrame(size);
  const auto time = MediaTime::seconds(at, kVideoTimescale);
  auto buffer =
      SampleBuffer::videoFrame(camera->videoFormat(size), time,
                               MediaTime::seconds(1 / rate, kVideoTimescale), std::move(pixels));
  for (const auto& output : outputs) output->take(buffer);
}

void CaptureSession::captureAudio(std::uint64_t generation, std::int64_t index) {
  CaptureDeviceInputPtr microphone;
  std::vector<CaptureOutputPtr> outputs;
  std::vector<std::int16_t> samples;
  double start;
  {
    std::lock_guard lock(mutex_);
    if (!flows(generation)) return;
    microphone = inputOf(MediaType::Audio);
    outputs = outputs_;
    start = startTime_;
    if (sound_) samples = sound_->read(kAudioFramesPerBuffer);
  }
  if (!microphone) return;
  if (!allowed(MediaType::Audio)) samples.clear();
  // After the file (or before the user allows the microphone): silence.
  samples.resize(static_cast<std::size_t>(kAudioFramesPerBuffer) * kAudioChannels, 0);
  std::erase_if(outputs, [](const CaptureOutputPtr& o) { return o->takes() != MediaType::Audio; });
  const MediaTime time{
      MediaTime::seconds(start, kAudioSampleRate).value + index * kAudioFramesPerBuffer,
      kAudioSampleRate};
  auto buffer = SampleBuffer::audio(microphone->audioFormat(), time, std::move(samples));
  for (const auto& output : outputs) output->take(buffer);
}

}  // namespace platform
