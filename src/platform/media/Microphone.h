#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Timer.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// The microphone: 16 kHz 16-bit mono PCM in buffers of a tenth of a second, delivered on the
// main queue's clock while recording. There is no sound card here: what it "hears" is a WAV
// file that a test or the program chooses (MediaControls), then silence. Recording needs the
// user's permission (Permissions). Main thread.
class Microphone {
 public:
  static constexpr int kSampleRate = 16000;
  static constexpr int kSamplesPerBuffer = kSampleRate / 10;
  static constexpr double kBufferSeconds = static_cast<double>(kSamplesPerBuffer) / kSampleRate;
  static constexpr double kSilenceDecibels = -160;

  struct Buffer {
    std::vector<std::int16_t> samples;
    double time = 0;   // seconds of recording before this buffer
    double level = 0;  // loudness, 0 (silence) to 1 (full scale), root mean square
    double decibels = kSilenceDecibels;  // the same in decibels of full scale
  };
  using BufferHandler = std::function<void(const Buffer&)>;

  static Microphone& shared();

  // The answer comes on a later main-queue turn: whether recording is allowed.
  static void requestPermission(std::function<void(bool granted)> done);

  // False without permission or while already recording.
  bool start(BufferHandler handler);
  void stop();
  bool isRecording() const { return timer_ != nullptr; }
  // Seconds recorded since start.
  double currentTime() const { return delivered_ / static_cast<double>(kSampleRate); }
  // Everything one recording hears from its start (the chosen file; silence after it), for a
  // listener that takes a recording whole rather than buffer by buffer.
  const std::vector<std::int16_t>& heardSamples() const { return input_; }
  // What it hears from now on (the interactive program's "microphone" command; tests go
  // through MediaControls). False (and silence) when the file is not 16 kHz 16-bit mono PCM.
  bool setInput(const std::optional<std::filesystem::path>& wav);

 private:
  friend class testing::MediaControls;
  void deliver();

  std::vector<std::int16_t> input_;
  std::size_t position_ = 0;
  std::size_t delivered_ = 0;
  BufferHandler handler_;
  TimerPtr timer_;
};

}  // namespace platform
