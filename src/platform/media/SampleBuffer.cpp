/*
 * Makes video frames and stretches of audio by filling a new buffer, which callers then get only
 * as const. A video frame leaves the samples empty and audio leaves the pixels empty.
 */
#include "platform/media/SampleBuffer.h"

#include <algorithm>

namespace platform {

std::shared_ptr<const SampleBuffer> SampleBuffer::videoFrame(FormatDescriptionPtr format,
                                                             MediaTime presentationTime,
                                                             MediaTime duration,
                                                             std::vector<std::uint8_t> pixels) {
  auto buffer = std::make_shared<SampleBuffer>();
  buffer->format_ = std::move(format);
  buffer->presentationTime_ = presentationTime;
  buffer->duration_ = duration;
  buffer->pixels_ = std::move(pixels);
  return buffer;
}

std::shared_ptr<const SampleBuffer> SampleBuffer::audio(FormatDescriptionPtr format,
                                                        MediaTime presentationTime,
                                                        std::vector<std::int16_t> samples) {
  auto buffer = std::make_shared<SampleBuffer>();
  // At least 1, so that a format reporting no channels cannot cause a division by zero.
  const auto channels = std::max(1, format->channels());
  // Read from the format before it is moved away below. The length counts sample times, not single
  // samples: 2048 samples in 2 channels give 1024, paired with the sample rate.
  buffer->duration_ = {static_cast<std::int64_t>(samples.size()) / channels, format->sampleRate()};
  buffer->format_ = std::move(format);
  buffer->presentationTime_ = presentationTime;
  buffer->samples_ = std::move(samples);
  return buffer;
}

std::size_t SampleBuffer::numSamples() const {
  return samples_.size() / static_cast<std::size_t>(std::max(1, format_->channels()));
}

}  // namespace platform
