#pragma once

#include <memory>

#include "platform/media/CaptureTypes.h"

namespace platform {

// What the buffers of one stream hold: video frames of a size (32-bit BGRA pixels) or audio
// (16-bit interleaved linear PCM at a rate and channel count). Shared and immutable: a holder
// keeps it after the buffer that brought it is gone. A new source (another camera) brings a
// new description even when the numbers are the same.
class FormatDescription {
 public:
  static std::shared_ptr<const FormatDescription> video(int width, int height);
  static std::shared_ptr<const FormatDescription> audio(int sampleRate, int channels);

  MediaType mediaType() const { return mediaType_; }
  FrameSize dimensions() const { return {width_, height_}; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Bytes of one audio frame (all channels of one sample time).
  int bytesPerFrame() const { return channels_ * 2; }
  bool sameFormatAs(const FormatDescription& other) const;

 private:
  MediaType mediaType_ = MediaType::Video;
  int width_ = 0;
  int height_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
};

using FormatDescriptionPtr = std::shared_ptr<const FormatDescription>;

}  // namespace platform
