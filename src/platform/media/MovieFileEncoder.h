#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/AffineTransform.h"
#include "platform/media/MovieSettings.h"
#include "platform/net/Error.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

namespace platform {

// Encodes pictures and sound into an MPEG-4 file as they come, with FFmpeg: H.264 through
// libx264 (pictures scaled with libswscale), AAC (sound resampled with libswresample). The
// video track carries the given transform as its display matrix. Nothing is held beyond the
// encoders' own buffers. A file not finished is removed when the encoder goes. One thread at a
// time.
class MovieFileEncoder {
 public:
  struct Options {
    std::optional<VideoSettings> video;
    std::optional<AudioSettings> audio;
    AffineTransform transform;
    bool fastStart = false;  // the index at the front, for playing while it downloads
  };

  // Nothing, with the error, when the file cannot be made or the settings cannot be encoded.
  static std::unique_ptr<MovieFileEncoder> open(const std::filesystem::path& file,
                                                const Options& options, Error* error);
  ~MovieFileEncoder();
  MovieFileEncoder(const MovieFileEncoder&) = delete;
  MovieFileEncoder& operator=(const MovieFileEncoder&) = delete;

  // Whether FFmpeg can encode these settings.
  static bool canEncode(const VideoSettings& settings);
  static bool canEncode(const AudioSettings& settings);

  // A picture (FFmpeg pixel format `format`) shown from `seconds` on the movie's time line.
  // Pictures at or before the last one's time are dropped.
  bool encodeVideo(const std::uint8_t* const planes[4], const int strides[4], int format, int width,
                   int height, double seconds, Error* error);
  // Interleaved 16-bit samples following the last ones; the first start at `seconds`.
  bool encodeAudio(const std::int16_t* samples, std::size_t frames, int sampleRate, int channels,
                   double seconds, Error* error);
  // Writes what the encoders still hold and the file's index.
  bool finish(Error* error);

 private:
  MovieFileEncoder() = default;
  bool drain(AVCodecContext* encoder, AVStream* stream, Error* error);
  bool encodeAudioFrames(bool flush, Error* error);

  std::filesystem::path file_;
  bool fastStart_ = false;
  bool created_ = false;  // only a file it made is removed
  bool finished_ = false;
  bool fillsFrame_ = true;
  AVFormatContext* output_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int resamplerRate_ = 0;
  int resamplerChannels_ = 0;
  std::int64_t lastVideoPts_ = -1;
  std::optional<std::int64_t> audioPts_;  // next sample's time, in samples
};

}  // namespace platform
