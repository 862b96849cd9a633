#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/FormatDescription.h"
#include "platform/media/MediaTime.h"

namespace platform {

// One captured video frame or one stretch of audio, with its format and its time on the
// capture's time line. Immutable once made and shared by reference count: an output's
// delegate and a writer that queues it hold the same bytes.
class SampleBuffer {
 public:
  // A frame of `format`'s size, 4 bytes (B, G, R, A) a pixel, rows without padding.
  static std::shared_ptr<const SampleBuffer> videoFrame(FormatDescriptionPtr format,
                                                        MediaTime presentationTime,
                                                        MediaTime duration,
                                                        std::vector<std::uint8_t> pixels);
  // Interleaved 16-bit samples of `format`'s channels.
  static std::shared_ptr<const SampleBuffer> audio(FormatDescriptionPtr format,
                                                   MediaTime presentationTime,
                                                   std::vector<std::int16_t> samples);

  const FormatDescriptionPtr& formatDescription() const { return format_; }
  MediaType mediaType() const { return format_->mediaType(); }
  MediaTime presentationTime() const { return presentationTime_; }
  MediaTime duration() const { return duration_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  int bytesPerRow() const { return format_->dimensions().width * 4; }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  // Audio frames (sample times) in the buffer.
  std::size_t numSamples() const;

 private:
  FormatDescriptionPtr format_;
  MediaTime presentationTime_;
  MediaTime duration_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::int16_t> samples_;
};

using SampleBufferPtr = std::shared_ptr<const SampleBuffer>;

}  // namespace platform
