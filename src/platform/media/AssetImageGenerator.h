#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/media/DecodedImage.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieAsset.h"
#include "platform/net/Error.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform {

// Takes pictures out of a movie's first video track at given times, decoded with FFmpeg at the
// track's own size (the transform is not applied). Without tolerances (the default) the
// nearest key frame at or before a time serves; with zero tolerances the frame shown at that
// time. A time past the movie's end fails. Decodes from the nearest key frame on, never the
// whole movie. Thread-safe; asynchronous answers come on the generator's own queue.
class AssetImageGenerator {
 public:
  enum class Result { Succeeded, Failed, Cancelled };
  using Handler =
      std::function<void(MediaTime requested, const std::optional<DecodedImage>& image,
                         MediaTime actual, Result result, const std::optional<Error>& error)>;

  explicit AssetImageGenerator(MovieAssetPtr asset);
  ~AssetImageGenerator();
  AssetImageGenerator(const AssetImageGenerator&) = delete;
  AssetImageGenerator& operator=(const AssetImageGenerator&) = delete;

  // Invalid (the default): any distance.
  void setRequestedTimeToleranceBefore(MediaTime tolerance);
  void setRequestedTimeToleranceAfter(MediaTime tolerance);

  std::optional<DecodedImage> copyImageAtTime(MediaTime requested, MediaTime* actual = nullptr,
                                              Error* error = nullptr);
  // One answer per time, in order, on the generator's queue.
  void generateImagesAsynchronouslyForTimes(std::vector<MediaTime> times, Handler handler);
  // Times not yet answered are answered Cancelled.
  void cancelAllImageGeneration();

 private:
  bool openDecoder(Error* error);  // with the decode lock held
  void closeDecoder();

  MovieAssetPtr asset_;
  std::mutex mutex_;  // the decoder and the tolerances
  MediaTime before_;
  MediaTime after_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  std::atomic<std::uint64_t> cancelled_{0};
  SerialQueue queue_{"platform.imagegenerator"};
};

}  // namespace platform
