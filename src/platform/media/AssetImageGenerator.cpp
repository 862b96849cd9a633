/*
 * Gets a picture by seeking back to a key frame, decoding forward and keeping the last frame that
 * fits. The decoder is opened by the first request and kept for later ones; one mutex guards it
 * and the tolerances, so direct and queued requests take turns. The asynchronous path calls the
 * same copy function for each time on a serial queue, and a counter tells a batch that it was
 * cancelled.
 */
#include "platform/media/AssetImageGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <limits>

#include "platform/media/MediaError.h"
#include "platform/media/PixelConversion.h"

namespace platform {

namespace {
constexpr long kNoFrame = -11832;

std::optional<DecodedImage> failure(Error* error, const std::string& why) {
  if (error) *error = Error(MediaError::kDomain, kNoFrame, why);
  return std::nullopt;
}
}  // namespace

AssetImageGenerator::AssetImageGenerator(MovieAssetPtr asset) : asset_(std::move(asset)) {}

AssetImageGenerator::~AssetImageGenerator() {
  // Cancelling first makes queued batches answer without decoding. The empty sync then waits for
  // them, since their jobs hold a bare this; only after that may the decoder go.
  cancelAllImageGeneration();
  queue_.sync([] {});
  std::lock_guard lock(mutex_);
  closeDecoder();
}

void AssetImageGenerator::setRequestedTimeToleranceBefore(MediaTime tolerance) {
  std::lock_guard lock(mutex_);
  before_ = tolerance;
}

void AssetImageGenerator::setRequestedTimeToleranceAfter(MediaTime tolerance) {
  std::lock_guard lock(mutex_);
  after_ = tolerance;
}

// FFmpeg's free functions accept null and set the pointer to null, so this also cleans up a
// half-opened decoder and lets openDecoder try again later.
void AssetImageGenerator::closeDecoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

bool AssetImageGenerator::openDecoder(Error* error) {
  // A decoder that is set means everything is open, because each failure below closes it all
  // again.
  if (decoder_) return true;
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = nullptr;
  if (!asset_ || avformat_open_input(&format_, asset_->url().c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format_, nullptr) < 0 ||
      (stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)) < 0 ||
      !codec) {
    closeDecoder();
    failure(error, "the movie has no video track");
    return false;
  }
  decoder_ = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0 ||
      avcodec_open2(decoder_, codec, nullptr) < 0) {
    closeDecoder();
    failure(error, "the movie's pictures cannot be decoded");
    return false;
  }
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  return true;
}

std::optional<DecodedImage> AssetImageGenerator::copyImageAtTime(MediaTime requested,
                                                                 MediaTime* actual, Error* error) {
  std::lock_guard lock(mutex_);
  if (!requested.isValid() || requested.toSeconds() < 0) return failure(error, "no such time");
  if (!asset_ || requested.toSeconds() > asset_->durationSeconds()) {
    return failure(error, "the time is past the movie's end");
  }
  if (!openDecoder(error)) return std::nullopt;
  const auto* stream = format_->streams[stream_];
  const double target = requested.toSeconds();
  // Setting either tolerance makes the loop search by time. With neither set, the first frame
  // decoded after the seek is taken.
  const bool exact = before_.isValid() || after_.isValid();
  const double latest = target + (after_.isValid() ? after_.toSeconds() : 0);
  // The seek wants the stream's own ticks: 2.5 s with a time base of 1/1024 is tick 2560.
  const auto seekTo = static_cast<std::int64_t>(target / av_q2d(stream->time_base));
  av_seek_frame(format_, stream_, seekTo, AVSEEK_FLAG_BACKWARD);
  // Drops frames and any end-of-stream state left by the previous request, which would otherwise
  // come out first.
  avcodec_flush_buffers(decoder_);

  AVFrame* chosen = av_frame_alloc();
  double chosenAt = -1;
  bool flushed = false;
  bool done = false;
  while (!done) {
    const int received = avcodec_receive_frame(decoder_, frame_);
    if (received == 0) {
      const auto pts = frame_->best_effort_timestamp;
      const double at = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base);
      // A later picture than wanted ends the search, unless nothing was found yet.
      if (chosenAt >= 0 && at > latest) {
        // With a zero tolerance after, a target of 1.00 s and frames at 0.96 and 1.04, the first
        // is kept and the second ends the search, so 0.96 is returned. With 0.1 s allowed after,
        // 1.04 replaces it.
        done = true;
      } else {
        // The target frame must be empty before a move, or its old buffers would leak. The move
        // hands over the pixels without copying.
        av_frame_unref(chosen);
        av_frame_move_ref(chosen, frame_);
        chosenAt = at;
        done = !exact || at >= target;
      }
      continue;
    }
    if (received == AVERROR_EOF || flushed) break;
    if (av_read_frame(format_, packet_) < 0) {
      // At the end of the file a null packet makes the decoder give out the frames it still holds
      // back; the loop then ends when none are left.
      avcodec_send_packet(decoder_, nullptr);
      flushed = true;
      continue;
    }
    if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
  }
  std::optional<DecodedImage> image;
  if (chosenAt >= 0 && chosen->width > 0 && chosen->height > 0) {
    image = PixelConversion::toBGRA(*chosen, chosen->width, chosen->height);
    if (image && actual) *actual = MediaTime::seconds(chosenAt, requested.timescale);
  }
  av_frame_free(&chosen);
  if (!image) return failure(error, "no picture at that time");
  return image;
}

void AssetImageGenerator::generateImagesAsynchronouslyForTimes(std::vector<MediaTime> times,
                                                               Handler handler) {
  // Taken when the batch is asked for: if it holds 3 and a cancel makes the counter 4, its
  // remaining times are answered Cancelled, while batches asked for later start from 4 and run. A
  // picture already being decoded is still delivered.
  const auto generation = cancelled_.load();
  queue_.async([this, times = std::move(times), handler = std::move(handler), generation] {
    for (const auto& time : times) {
      if (cancelled_.load() != generation) {
        if (handler) handler(time, std::nullopt, {}, Result::Cancelled, std::nullopt);
        continue;
      }
      MediaTime actual;
      Error error;
      auto image = copyImageAtTime(time, &actual, &error);
      if (!handler) continue;
      if (image) {
        handler(time, image, actual, Result::Succeeded, std::nullopt);
      } else {
        handler(time, std::nullopt, {}, Result::Failed, error);
      }
    }
  });
}

void AssetImageGenerator::cancelAllImageGeneration() { ++cancelled_; }

}  // namespace platform
