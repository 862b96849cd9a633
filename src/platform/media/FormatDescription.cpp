/*
 * Builds descriptions of video or audio streams; each factory makes a new object and leaves the
 * other kind's fields at 0.
 */
#include "platform/media/FormatDescription.h"

namespace platform {

std::shared_ptr<const FormatDescription> FormatDescription::video(int width, int height) {
  auto format = std::make_shared<FormatDescription>();
  format->mediaType_ = MediaType::Video;
  format->width_ = width;
  format->height_ = height;
  return format;
}

std::shared_ptr<const FormatDescription> FormatDescription::audio(int sampleRate, int channels) {
  auto format = std::make_shared<FormatDescription>();
  format->mediaType_ = MediaType::Audio;
  format->sampleRate_ = sampleRate;
  format->channels_ = channels;
  return format;
}

bool FormatDescription::sameFormatAs(const FormatDescription& other) const {
  // Compares values, not identity, so descriptions from two sources can match. The unused fields
  // are 0 on both sides.
  return mediaType_ == other.mediaType_ && width_ == other.width_ && height_ == other.height_ &&
         sampleRate_ == other.sampleRate_ && channels_ == other.channels_;
}

}  // namespace platform
