#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/base/Timer.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureOutput.h"

namespace platform {

class AudioFileReader;

// Joins capture inputs (a camera, the microphone) to outputs. While it runs, a camera gives
// frames at its scene's rate and the microphone 1024-sample buffers of 44.1 kHz stereo, both
// timed by the main queue's clock (tests advance the manual clock and get an exact count); the
// frames are made on a capture thread of the session's own and handed to the outputs, which
// deliver on their owners' queues. Inputs and outputs are added only where the session can
// take them; changes between begin and commit of a configuration take effect together.
// Stopping returns once every delivery already under way has reached its delegate; a session
// let go while running stops the same way. Thread-safe.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  static constexpr int kAudioSampleRate = 44100;
  static constexpr int kAudioChannels = 2;
  static constexpr int kAudioFramesPerBuffer = 1024;

  CaptureSession();
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  SessionPreset sessionPreset() const;
  bool canSetSessionPreset(SessionPreset preset) const;
  void setSessionPreset(SessionPreset preset);

  // One input of each media type; not one already added.
  bool canAddInput(const CaptureDeviceInputPtr& input) const;
  void addInput(const CaptureDeviceInputPtr& input);
  void removeInput(const CaptureDeviceInputPtr& input);
  std::vector<CaptureDeviceInputPtr> inputs() const;
  // Not one already added here or to another session.
  bool canAddOutput(const CaptureOutputPtr& output) const;
  void addOutput(const CaptureOutputPtr& output);
  void removeOutput(const CaptureOutputPtr& output);
  std::vector<CaptureOutputPtr> outputs() const;

  // Nested: changes take effect (and frames flow again) at the outermost commit.
  void beginConfiguration();
  void commitConfiguration();

  // Both return when done: capture runs, or has stopped with its deliveries drained.
  void startRunning();
  void stopRunning();
  // Started and not stopped, and none of its devices taken away (a camera disconnected stops
  // the session's frames until it is connected again).
  bool isRunning() const;
  // Stops every session that runs (each made shared) and waits for its deliveries: the
  // program's orderly end, before anything they use is destroyed.
  static void stopAllRunning();

 private:
  void restartClocks();  // with the lock held
  void stopClocks();     // with the lock held
  void captureVideo(std::uint64_t generation, double at);
  void captureAudio(std::uint64_t generation, std::int64_t index);
  CaptureDeviceInputPtr inputOf(MediaType type) const;  // with the lock held
  bool lostDevice() const;                              // with the lock held
  bool flows(std::uint64_t generation) const;           // with the lock held

  mutable std::mutex mutex_;
  SessionPreset preset_ = SessionPreset::High;
  std::vector<CaptureDeviceInputPtr> inputs_;
  std::vector<CaptureOutputPtr> outputs_;
  int configuring_ = 0;
  bool running_ = false;
  std::uint64_t generation_ = 0;
  double startTime_ = 0;
  double frameRate_ = 30;
  std::shared_ptr<std::int64_t> audioTicks_ = std::make_shared<std::int64_t>(0);
  TimerPtr videoTimer_;
  TimerPtr audioTimer_;
  std::shared_ptr<CaptureDevice> soundDevice_;
  std::unique_ptr<AudioFileReader> sound_;
  SerialQueue captureQueue_{"platform.capture"};
};

using CaptureSessionPtr = std::shared_ptr<CaptureSession>;

}  // namespace platform
