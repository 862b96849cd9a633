/*
 * Writes live video and audio buffers into one movie file, driven by a status that moves from Idle
 * through Preparing and Recording to Finished or Failed. Tracks have to be described before
 * prepareToRecord(), which builds the writer from them; buffers arriving earlier than Recording
 * are dropped. mutex_ guards the status and the track descriptions, while appending, finishing and
 * teardown run one after another on writingQueue_, and the delegate hears of results on a queue of
 * its own. The object must be owned by a shared_ptr, since queued work keeps it alive through
 * shared_from_this().
 */
#include "publish/YQVideoRecordSession.h"

#include <numbers>
#include <system_error>

using platform::AssetWriter;
using platform::AssetWriterInput;
using platform::MediaType;

YQVideoRecordSession::YQVideoRecordSession(std::filesystem::path outputFilePath)
    : outputFilePath_(std::move(outputFilePath)),
      videoTrackTransform_(platform::AffineTransform::rotation(std::numbers::pi / 2)),
      writingQueue_(std::make_shared<platform::SerialQueue>("syw.YQVideoWriter.assetwriter")),
      delegateCallbackQueue_(
          std::make_shared<platform::SerialQueue>("syw.YQVideoWriter.writerDelegateCallback")) {}

// Queued blocks hold the session, so none is pending here. A writer still writing belongs to a
// recording that was dropped without being finished.
YQVideoRecordSession::~YQVideoRecordSession() {
  if (assetWriter_ && assetWriter_->status() == AssetWriter::Status::Writing) {
    assetWriter_->cancelWriting();
  }
}

platform::Error YQVideoRecordSession::cannotSetupInputError() {
  return platform::Error("syw.YQVideoWriter", 0, "记录无法开始",
                         {{"NSLocalizedFailureReason", "不能初始化writer"}});
}

YQVideoRecordSession::Status YQVideoRecordSession::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void YQVideoRecordSession::addVideoTrackWithSourceFormatDescription(
    platform::FormatDescriptionPtr format, const platform::VideoSettings& settings) {
  // Without a format the track stays undescribed, and the setup later leaves it out instead of
  // failing.
  if (!format) return;
  std::lock_guard lock(mutex_);
  videoTrackSourceFormatDescription_ = std::move(format);
  videoTrackSettings_ = settings;
}

void YQVideoRecordSession::addAudioTrackWithSourceFormatDescription(
    platform::FormatDescriptionPtr format, const platform::AudioSettings& settings) {
  if (!format) return;
  std::lock_guard lock(mutex_);
  audioTrackSourceFormatDescription_ = std::move(format);
  audioTrackSettings_ = settings;
}

void YQVideoRecordSession::prepareToRecord() {
  {
    std::lock_guard lock(mutex_);
    if (status_ != Idle) return;
    // Set under the lock before any work, so that a second call returns at the test above. The
    // lock is then released, because the setup methods take it themselves.
    transitionToStatus(Preparing, std::nullopt);
  }
  std::error_code ignored;
  // Clears the path, so that the writer does not meet a file from an earlier recording.
  std::filesystem::remove(outputFilePath_, ignored);

  platform::Error error;
  bool failed = false;
  assetWriter_ = AssetWriter::assetWriterWithURL(outputFilePath_, "mp4", &error);
  if (!assetWriter_) failed = true;
  if (!failed) failed = !setupAssetWriterVideoInput(error);
  if (!failed) failed = !setupAssetWriterAudioInput(error);
  if (!failed && !assetWriter_->startWriting()) {
    // The writer's own reason comes first; the general error stands in when it gives none.
    error = assetWriter_->error().value_or(cannotSetupInputError());
    failed = true;
  }

  std::lock_guard lock(mutex_);
  if (failed) {
    transitionToStatus(Failed, error);
  } else {
    transitionToStatus(Recording, std::nullopt);
  }
}

bool YQVideoRecordSession::setupAssetWriterVideoInput(platform::Error& error) {
  platform::FormatDescriptionPtr format;
  std::optional<platform::VideoSettings> settings;
  {
    std::lock_guard lock(mutex_);
    format = videoTrackSourceFormatDescription_;
    settings = videoTrackSettings_;
  }
  if (!format) return true;  // no such track
  // Reached when a track was described, so settings the writer cannot use fail the whole
  // preparation and the track is not silently left out.
  if (!settings || !assetWriter_->canApplyOutputSettings(*settings)) {
    error = cannotSetupInputError();
    return false;
  }
  auto input = AssetWriterInput::videoInput(*settings, format);
  // Tells the input that its source is live, so that it aims to stay ready for the next buffer.
  input->setExpectsMediaDataInRealTime(true);
  input->setTransform(videoTrackTransform_);
  if (!assetWriter_->canAddInput(input)) {
    error = cannotSetupInputError();
    return false;
  }
  assetWriter_->addInput(input);
  videoInput_ = input;
  return true;
}

bool YQVideoRecordSession::setupAssetWriterAudioInput(platform::Error& error) {
  platform::FormatDescriptionPtr format;
  std::optional<platform::AudioSettings> settings;
  {
    std::lock_guard lock(mutex_);
    format = audioTrackSourceFormatDescription_;
    settings = audioTrackSettings_;
  }
  if (!format) return true;
  if (!settings || !assetWriter_->canApplyOutputSettings(*settings)) {
    error = cannotSetupInputError();
    return false;
  }
  auto input = AssetWriterInput::audioInput(*settings, format);
  input->setExpectsMediaDataInRealTime(true);
  if (!assetWriter_->canAddInput(input)) {
    error = cannotSetupInputError();
    return false;
  }
  assetWriter_->addInput(input);
  audioInput_ = input;
  return true;
}

void YQVideoRecordSession::appendVideoSampleBuffer(const platform::SampleBufferPtr& buffer) {
  appendSampleBuffer(buffer, MediaType::Video);
}

void YQVideoRecordSession::appendAudioSampleBuffer(const platform::SampleBufferPtr& buffer) {
  appendSampleBuffer(buffer, MediaType::Audio);
}

void YQVideoRecordSession::appendSampleBuffer(const platform::SampleBufferPtr& buffer,
                                              MediaType type) {
  if (!buffer) return;
  {
    std::lock_guard lock(mutex_);
    // A cheap early test that relies on the order of the Status values: those before Recording
    // must compare lower. The status may change while the buffer waits, so it is tested again on
    // the writing queue.
    if (status_ < Recording) return;
  }
  auto self = shared_from_this();
  writingQueue_->async([self, buffer, type] {
    {
      std::lock_guard lock(self->mutex_);
      // Buffers queued ahead of the finishing block are still written, even at FinishingWaiting.
      // Those behind it, or behind a failure, stop here, before touching a writer that teardown()
      // may have released.
      if (self->status_ >= FinishingWriter) return;
    }
    if (!self->haveStartedSession_) {
      // The time line starts at the first video frame; sound before it has no place in it.
      if (type != MediaType::Video) return;
      // The first frame's time becomes the start of the movie: if it carries 12.5 s, a buffer at
      // 13.0 s lands half a second in. haveStartedSession_ needs no lock, as it is used on this
      // queue.
      self->assetWriter_->startSessionAtSourceTime(buffer->presentationTime());
      self->haveStartedSession_ = true;
    }
    const auto& input = type == MediaType::Video ? self->videoInput_ : self->audioInput_;
    // A buffer is dropped when its track was not set up or the input is busy; waiting would hold
    // up the live buffers behind it.
    if (!input || !input->isReadyForMoreMediaData()) return;
    if (!input->appendSampleBuffer(buffer)) {
      const auto error = self->assetWriter_->error().value_or(cannotSetupInputError());
      std::lock_guard lock(self->mutex_);
      self->transitionToStatus(Failed, error);
    }
  });
}

void YQVideoRecordSession::finishRecording() {
  std::lock_guard lock(mutex_);
  if (status_ != Recording) return;
  transitionToStatus(FinishingWaiting, std::nullopt);
  auto self = shared_from_this();
  // Queued behind the buffers already accepted, so these reach the file before it is closed.
  writingQueue_->async([self] {
    {
      std::lock_guard lock(self->mutex_);
      // One of those buffers may have failed to append meanwhile. The status is then Failed, and
      // the writer must not be finished.
      if (self->status_ != FinishingWaiting) return;
      self->transitionToStatus(FinishingWriter, std::nullopt);
    }
    auto writer = self->assetWriter_;
    // Called after the lock is released, since the handler takes it too. The handler holds the
    // writer itself, so it does not depend on assetWriter_.
    writer->finishWritingWithCompletionHandler([self, writer] {
      std::lock_guard lock(self->mutex_);
      if (writer->status() == AssetWriter::Status::Completed) {
        self->transitionToStatus(Finished, std::nullopt);
      } else {
        self->transitionToStatus(Failed, writer->error().value_or(cannotSetupInputError()));
      }
    });
  });
}

// Call it with mutex_ held: it reads and sets the status without locking. What it starts is
// queued, so neither the teardown nor the delegate runs inside the caller's lock.
void YQVideoRecordSession::transitionToStatus(Status status,
                                              const std::optional<platform::Error>& error) {
  // A repeated status does nothing, so a second failure brings no second teardown or delegate
  // call.
  if (status == status_) return;
  auto self = shared_from_this();
  if (status == Finished || status == Failed) {
    const bool deleteFile = status == Failed;
    writingQueue_->async([self, deleteFile] { self->teardown(deleteFile); });
  }
  status_ = status;
  if (status != Recording && status != Finished && status != Failed) return;
  if (delegate_.expired()) return;
  delegateCallbackQueue_->async([self, status, error] {
    // Looked up again because the delegate may have gone since the test above.
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    if (status == Recording) {
      delegate->sesseionDidFinishPreparing(*self);
    } else if (status == Finished) {
      delegate->sessionDidFinishRecording(*self);
    } else {
      delegate->session(*self, error.value_or(cannotSetupInputError()));
    }
  });
}

// Runs on the writing queue, so no append is in progress while the writer and inputs are released.
// After a failure the writer may still be writing and is cancelled first, then the incomplete file
// is removed; a finished recording keeps its file.
void YQVideoRecordSession::teardown(bool deleteFile) {
  if (assetWriter_ && assetWriter_->status() == AssetWriter::Status::Writing) {
    assetWriter_->cancelWriting();
  }
  assetWriter_.reset();
  videoInput_.reset();
  audioInput_.reset();
  if (deleteFile) {
    std::error_code ignored;
    std::filesystem::remove(outputFilePath_, ignored);
  }
}
