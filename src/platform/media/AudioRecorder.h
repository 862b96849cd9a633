#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/base/Timer.h"
#include "platform/net/Error.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

class AudioFileReader;
class AudioRecorder;

// Hears how a recording ended, on the main queue.
class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
  virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const Error& error) = 0;
};

// A linear-PCM recorder's settings (the encoder quality and bit rate have no effect on PCM).
struct AudioRecorderSettings {
  int sampleRate = 44100;
  int channels = 2;
  int bitDepth = 16;
  int encoderQuality = 127;
  int encoderBitRate = 128000;
};

// Records the microphone into a Core Audio (CAF) file of 16-bit interleaved little-endian PCM
// whose samples start after a 4096-byte header. There is no sound card: the microphone hears
// the sound file chosen for it (resampled), then silence. The file grows every tenth of a
// second on the main queue's clock, so a reader can follow it; its length is written into
// the header when the recording stops. Main thread.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  static constexpr int kHeaderBytes = 4096;
  static constexpr double kTick = 0.1;

  // Nothing with an error for settings other than 16-bit PCM of 1 or 2 channels.
  static std::shared_ptr<AudioRecorder> withURL(const std::filesystem::path& file,
                                                const AudioRecorderSettings& settings,
                                                Error* error = nullptr);
  ~AudioRecorder();

  const std::filesystem::path& url() const { return file_; }
  void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Creates the file with its header (replacing one there). False when it cannot.
  bool prepareToRecord();
  // False without the user's leave for the microphone or when the file cannot be made.
  bool record();
  // Stops by itself (reported as finished) after `seconds` of recording.
  bool recordForDuration(double seconds);
  void pause();
  void stop();
  // Only while not recording.
  bool deleteRecording();
  bool isRecording() const { return timer_ != nullptr; }
  // Seconds recorded.
  double currentTime() const;

  AudioRecorder(std::filesystem::path file, AudioRecorderSettings settings);

 private:
  friend class testing::MediaControls;
  void tick();
  void finish(bool successfully);
  bool writeHeader(std::int64_t dataBytes);

  std::filesystem::path file_;
  AudioRecorderSettings settings_;
  std::weak_ptr<AudioRecorderDelegate> delegate_;
  std::FILE* out_ = nullptr;
  std::unique_ptr<AudioFileReader> sound_;
  std::int64_t frames_ = 0;
  std::optional<std::int64_t> limit_;  // frames
  TimerPtr timer_;
  bool failNextWrite_ = false;
};

}  // namespace platform
