/*
 * Holds one track's settings, with its changeable flags and transform behind a mutex, and passes
 * buffers on to the writer it reaches through a weak pointer. Appending and asking for readiness
 * both check the finished flag and take a strong pointer under the lock, then call the writer
 * after releasing it. With no writer attached, or one already destroyed, both answer false.
 */
#include "platform/media/AssetWriterInput.h"

#include "platform/media/AssetWriter.h"

namespace platform {

AssetWriterInput::AssetWriterInput(MediaType type, FormatDescriptionPtr hint)
    : mediaType_(type), hint_(std::move(hint)) {}

std::shared_ptr<AssetWriterInput> AssetWriterInput::videoInput(const VideoSettings& settings,
                                                               FormatDescriptionPtr hint) {
  auto input = std::make_shared<AssetWriterInput>(MediaType::Video, std::move(hint));
  input->video_ = settings;
  return input;
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::audioInput(const AudioSettings& settings,
                                                               FormatDescriptionPtr hint) {
  auto input = std::make_shared<AssetWriterInput>(MediaType::Audio, std::move(hint));
  input->audio_ = settings;
  return input;
}

bool AssetWriterInput::expectsMediaDataInRealTime() const {
  std::lock_guard lock(mutex_);
  return realTime_;
}

void AssetWriterInput::setExpectsMediaDataInRealTime(bool realTime) {
  std::lock_guard lock(mutex_);
  realTime_ = realTime;
}

AffineTransform AssetWriterInput::transform() const {
  std::lock_guard lock(mutex_);
  return transform_;
}

void AssetWriterInput::setTransform(const AffineTransform& transform) {
  std::lock_guard lock(mutex_);
  transform_ = transform;
}

bool AssetWriterInput::isReadyForMoreMediaData() const {
  std::shared_ptr<AssetWriter> writer;
  {
    // Calling the writer with this lock held would nest the input's mutex around whatever the
    // writer locks itself.
    std::lock_guard lock(mutex_);
    if (finished_) return false;
    writer = writer_.lock();
  }
  return writer && writer->readyForMore();
}

bool AssetWriterInput::appendSampleBuffer(const SampleBufferPtr& buffer) {
  std::shared_ptr<AssetWriter> writer;
  {
    std::lock_guard lock(mutex_);
    // A buffer of another media type stops here, so sound given to a video input never reaches the
    // writer.
    if (finished_ || !buffer || buffer->mediaType() != mediaType_) return false;
    writer = writer_.lock();
  }
  return writer && writer->append(*this, buffer);
}

void AssetWriterInput::markAsFinished() {
  std::lock_guard lock(mutex_);
  // An append that passed its check before this took the lock may still reach the writer
  // afterwards.
  finished_ = true;
}

bool AssetWriterInput::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

}  // namespace platform
