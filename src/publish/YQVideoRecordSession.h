#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/SerialQueue.h"
#include "platform/media/AffineTransform.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/FormatDescription.h"
#include "platform/media/MovieSettings.h"
#include "platform/media/SampleBuffer.h"
#include "publish/YQVideoRecordSessionDelegate.h"

// Writes one recording into an MPEG-4 file (H.264 and AAC) from the buffers handed to it.
// Appends, the finishing step and the teardown run in order on its writing queue, so the file
// is completed, or deleted after a failure, only after every buffer accepted before. Lives for
// one recording; its reports go to the delegate on its report queue, never under its lock.
class YQVideoRecordSession : public std::enable_shared_from_this<YQVideoRecordSession> {
 public:
  enum Status {
    Idle = 0,
    Preparing = 1,
    Recording = 2,
    FinishingWaiting = 3,  // waiting for the appends queued before
    FinishingWriter = 4,   // the writer completes the file
    Finished = 5,
    Failed = 6,
  };

  explicit YQVideoRecordSession(std::filesystem::path outputFilePath);
  ~YQVideoRecordSession();

  void setDelegate(std::weak_ptr<YQVideoRecordSessionDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::filesystem::path& outputFilePath() const { return outputFilePath_; }
  Status status() const;
  platform::AffineTransform videoTrackTransform() const { return videoTrackTransform_; }

  void addVideoTrackWithSourceFormatDescription(platform::FormatDescriptionPtr format,
                                                const platform::VideoSettings& settings);
  void addAudioTrackWithSourceFormatDescription(platform::FormatDescriptionPtr format,
                                                const platform::AudioSettings& settings);
  // On the caller's thread: makes the writer, its inputs, and starts writing.
  void prepareToRecord();
  void appendVideoSampleBuffer(const platform::SampleBufferPtr& buffer);
  void appendAudioSampleBuffer(const platform::SampleBufferPtr& buffer);
  void finishRecording();

  // The error of a writer input that cannot be set up.
  static platform::Error cannotSetupInputError();

 private:
  void appendSampleBuffer(const platform::SampleBufferPtr& buffer, platform::MediaType type);
  bool setupAssetWriterVideoInput(platform::Error& error);
  bool setupAssetWriterAudioInput(platform::Error& error);
  // With the lock held.
  void transitionToStatus(Status status, const std::optional<platform::Error>& error);
  void teardown(bool deleteFile);

  std::filesystem::path outputFilePath_;
  platform::AffineTransform videoTrackTransform_;
  std::weak_ptr<YQVideoRecordSessionDelegate> delegate_;

  mutable std::mutex mutex_;
  Status status_ = Idle;
  platform::FormatDescriptionPtr videoTrackSourceFormatDescription_;
  platform::FormatDescriptionPtr audioTrackSourceFormatDescription_;
  std::optional<platform::VideoSettings> videoTrackSettings_;
  std::optional<platform::AudioSettings> audioTrackSettings_;

  // Made on the preparing thread before writing starts; used on the writing queue afterwards.
  platform::AssetWriterPtr assetWriter_;
  platform::AssetWriterInputPtr videoInput_;
  platform::AssetWriterInputPtr audioInput_;
  bool haveStartedSession_ = false;  // writing queue only

  std::shared_ptr<platform::SerialQueue> writingQueue_;
  std::shared_ptr<platform::SerialQueue> delegateCallbackQueue_;
};
