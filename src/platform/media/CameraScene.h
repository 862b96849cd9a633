#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/CaptureTypes.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform {

// What a camera sees: a picture (a still scene) or a video played in a loop at its own frame
// rate, read with FFmpeg's demuxers and decoders and scaled with libswscale. The scene stands
// upright in front of an upright phone; a camera frame holds it fitted whole (black around it)
// and turned a quarter to the left, as a sensor lying on its side sees it. Thread-safe.
class CameraScene {
 public:
  // Pictures larger than this many pixels are refused rather than decoded.
  static constexpr std::int64_t kMaxPixels = 8192LL * 8192;

  // Nothing and a reason when the file is missing, is no picture or video, has no frame that
  // decodes or is too large.
  static std::shared_ptr<CameraScene> open(const std::filesystem::path& file, std::string& error);
  ~CameraScene();
  CameraScene(const CameraScene&) = delete;
  CameraScene& operator=(const CameraScene&) = delete;

  const std::filesystem::path& file() const { return file_; }
  bool isStill() const { return still_; }
  // Frames a second: the video's own rate; a still scene is seen at 30.
  double frameRate() const { return frameRate_; }
  // The next camera frame of `size` (BGRA), the video moving on by one frame.
  std::vector<std::uint8_t> nextFrame(FrameSize size);
  // A black camera frame.
  static std::vector<std::uint8_t> blackFrame(FrameSize size);
  // Reads an opened file's stream parameters without letting a decoder allocate a picture of
  // more than kMaxPixels (a header may claim any size).
  static bool findStreamInfo(AVFormatContext* format);

 private:
  CameraScene() = default;
  bool decodeNext();
  std::vector<std::uint8_t> render(FrameSize size) const;

  std::mutex mutex_;
  std::filesystem::path file_;
  bool still_ = false;
  double frameRate_ = 30;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;  // the picture decoded last
  int stream_ = -1;
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> stillFrames_;
};

}  // namespace platform
