#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Timer.h"
#include "platform/net/Error.h"

namespace platform {

class AudioFileReader;
class AudioPlayer;

// Hears how playing ended, on the main queue.
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const Error& error) = 0;
};

// Plays a sound file (anything FFmpeg decodes, the recorder's PCM files too) on the main
// queue's clock: there is no sound card, but the samples are decoded as they would be heard,
// so a file that breaks off part-way reports a decoding error there. Main thread.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  static constexpr double kTick = 0.1;

  // Nothing with an error when the file holds no sound that decodes.
  static std::shared_ptr<AudioPlayer> withContentsOfURL(const std::filesystem::path& file,
                                                        Error* error = nullptr);
  ~AudioPlayer();

  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool prepareToPlay();
  bool play();
  void pause();
  // Pauses and goes back to the start.
  void stop();
  bool isPlaying() const { return timer_ != nullptr; }
  double duration() const { return duration_; }
  double currentTime() const;
  void setCurrentTime(double seconds);

  AudioPlayer(std::filesystem::path file, double duration);

 private:
  void tick();
  bool openReader();

  static constexpr int kRate = 44100;
  std::filesystem::path file_;
  double duration_ = 0;
  std::int64_t position_ = 0;  // frames at 44.1 kHz
  std::int64_t readerAt_ = 0;
  std::unique_ptr<AudioFileReader> reader_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  TimerPtr timer_;
};

}  // namespace platform
