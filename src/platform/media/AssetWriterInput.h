#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/media/AffineTransform.h"
#include "platform/media/FormatDescription.h"
#include "platform/media/MovieSettings.h"
#include "platform/media/SampleBuffer.h"

namespace platform {

class AssetWriter;

// One track of a movie being written: video with H.264 settings or sound with AAC settings,
// the format of what will be appended as a hint, and (video) the transform written as the
// track's display rotation. Buffers go to the writer, which encodes them on its own thread.
class AssetWriterInput {
 public:
  static std::shared_ptr<AssetWriterInput> videoInput(const VideoSettings& settings,
                                                      FormatDescriptionPtr sourceFormatHint);
  static std::shared_ptr<AssetWriterInput> audioInput(const AudioSettings& settings,
                                                      FormatDescriptionPtr sourceFormatHint);

  MediaType mediaType() const { return mediaType_; }
  const std::optional<VideoSettings>& videoSettings() const { return video_; }
  const std::optional<AudioSettings>& audioSettings() const { return audio_; }
  const FormatDescriptionPtr& sourceFormatHint() const { return hint_; }
  bool expectsMediaDataInRealTime() const;
  void setExpectsMediaDataInRealTime(bool realTime);
  AffineTransform transform() const;
  void setTransform(const AffineTransform& transform);

  // While writing, until marked finished, and while the writer keeps up.
  bool isReadyForMoreMediaData() const;
  // False when the writer is not writing (not started, finished, failed or cancelled) or this
  // input is finished; the buffer is then not written.
  bool appendSampleBuffer(const SampleBufferPtr& buffer);
  void markAsFinished();
  bool isFinished() const;

  AssetWriterInput(MediaType type, FormatDescriptionPtr hint);

 private:
  friend class AssetWriter;
  MediaType mediaType_;
  FormatDescriptionPtr hint_;
  std::optional<VideoSettings> video_;
  std::optional<AudioSettings> audio_;
  mutable std::mutex mutex_;
  bool realTime_ = false;
  bool finished_ = false;
  AffineTransform transform_;
  std::weak_ptr<AssetWriter> writer_;
};

using AssetWriterInputPtr = std::shared_ptr<AssetWriterInput>;

}  // namespace platform
