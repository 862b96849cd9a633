#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace platform {

// Reads the sound of a file (WAV or any audio FFmpeg decodes) as 16-bit interleaved PCM at
// the rate and channel count the caller needs, resampled with libswresample, a stretch at a
// time: a long file is never held whole. One thread at a time.
class AudioFileReader {
 public:
  // Nothing and a reason when the file is missing or holds no sound that decodes.
  static std::unique_ptr<AudioFileReader> open(const std::filesystem::path& file, int sampleRate,
                                               int channels, std::string& error);
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  // Up to `frames` sample times (each `channels` samples); fewer only at the end of the file.
  std::vector<std::int16_t> read(std::size_t frames);
  bool atEnd() const { return ended_ && pending_.empty(); }
  // Seconds of sound in the file, as its container tells (0 when unknown).
  double duration() const { return duration_; }

 private:
  AudioFileReader() = default;
  // Decodes one more packet's worth into `pending_`; false at the end.
  bool decodeMore();
  void convert(const AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int sampleRate_ = 0;
  int channels_ = 0;
  double duration_ = 0;
  bool ended_ = false;
  bool flushed_ = false;
  std::vector<std::int16_t> pending_;
};

}  // namespace platform
