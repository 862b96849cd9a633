/*
 * Passes samples from its inputs through a serial queue to a movie encoder and keeps the outcome
 * in one status. Inputs are added first, then startWriting opens the encoder,
 * startSessionAtSourceTime fixes the zero of the time line, append queues samples, and finishing
 * or cancelling releases the encoder behind the samples already queued. The mutex guards the state
 * but is not held while a sample is encoded, so callers can read the status meanwhile.
 */
#include "platform/media/AssetWriter.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieFileEncoder.h"

namespace platform {

namespace {
constexpr long kCannotCreateFile = -11823;
constexpr long kNotWriting = -11800;
}  // namespace

AssetWriter::AssetWriter(std::filesystem::path file) : file_(std::move(file)) {}

AssetWriter::~AssetWriter() {
  // Appends still queued run (and are dropped) before the encoder goes; an unfinished file is
  // removed with it.
  queue_.sync([] {});
}

std::shared_ptr<AssetWriter> AssetWriter::assetWriterWithURL(const std::filesystem::path& file,
                                                             const std::string& fileType,
                                                             Error* error) {
  auto refuse = [error](const std::string& why) {
    if (error) *error = Error(MediaError::kDomain, kCannotCreateFile, why);
    return nullptr;
  };
  if (fileType != "mp4") return refuse("only MPEG-4 movies are written");
  std::error_code ignored;
  if (std::filesystem::exists(file, ignored)) return refuse(file.string() + " already exists");
  // A bare name such as "a.mp4" has no parent path, so the current folder is checked instead.
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, ignored)) {
    return refuse("no folder " + folder.string());
  }
  return std::make_shared<AssetWriter>(file);
}

bool AssetWriter::shouldOptimizeForNetworkUse() const {
  std::lock_guard lock(mutex_);
  return optimizeForNetwork_;
}

void AssetWriter::setShouldOptimizeForNetworkUse(bool optimize) {
  std::lock_guard lock(mutex_);
  optimizeForNetwork_ = optimize;
}

bool AssetWriter::canApplyOutputSettings(const VideoSettings& settings) const {
  return MovieFileEncoder::canEncode(settings);
}

bool AssetWriter::canApplyOutputSettings(const AudioSettings& settings) const {
  return MovieFileEncoder::canEncode(settings);
}

bool AssetWriter::canAddInput(const AssetWriterInputPtr& input) const {
  if (!input) return false;
  std::lock_guard lock(mutex_);
  if (status_ != Status::Unknown) return false;
  // One input of each media type at most, since the encoder options have room for one video and
  // one audio track.
  return std::none_of(inputs_.begin(), inputs_.end(), [&](const AssetWriterInputPtr& held) {
    return held == input || held->mediaType() == input->mediaType();
  });
}

void AssetWriter::addInput(const AssetWriterInputPtr& input) {
  if (!canAddInput(input)) return;
  {
    std::lock_guard lock(input->mutex_);
    // The link back is weak, because the writer already owns its inputs and a strong one would
    // keep both alive for good.
    input->writer_ = weak_from_this();
  }
  std::lock_guard lock(mutex_);
  inputs_.push_back(input);
}

std::vector<AssetWriterInputPtr> AssetWriter::inputs() const {
  std::lock_guard lock(mutex_);
  return inputs_;
}

// Call with the mutex held. The first error stays, and a cancelled writer is not turned into a
// failed one.
void AssetWriter::failWith(const Error& error) {
  if (status_ == Status::Failed || status_ == Status::Cancelled) return;
  status_ = Status::Failed;
  error_ = error;
}

bool AssetWriter::startWriting() {
  std::lock_guard lock(mutex_);
  if (status_ != Status::Unknown) return false;
  MovieFileEncoder::Options options;
  options.fastStart = optimizeForNetwork_;
  for (const auto& input : inputs_) {
    if (input->video_) {
      options.video = input->video_;
      options.transform = input->transform();
    }
    if (input->audio_) options.audio = input->audio_;
  }
  // This reason stands when there are no inputs; otherwise open is handed the same object for its
  // own.
  Error error(MediaError::kDomain, kCannotCreateFile, "the writer has no input");
  if (inputs_.empty() || !(encoder_ = MovieFileEncoder::open(file_, options, &error))) {
    failWith(error);
    return false;
  }
  status_ = Status::Writing;
  return true;
}

void AssetWriter::startSessionAtSourceTime(MediaTime time) {
  std::lock_guard lock(mutex_);
  // Only the first call counts; moving the start later would shift samples against those already
  // written.
  if (!sessionStart_) sessionStart_ = time;
}

// The limit is advice to the caller: append does not check it and queues the sample anyway.
bool AssetWriter::readyForMore() const {
  std::lock_guard lock(mutex_);
  return status_ == Status::Writing && !finishing_ &&
         (pending_.load() < kMaxPending || MainQueue::shared().isManualClock());
}

bool AssetWriter::append(AssetWriterInput& input, const SampleBufferPtr& buffer) {
  {
    std::lock_guard lock(mutex_);
    if (status_ != Status::Writing || finishing_) return false;
    // Before the time line starts there is nowhere to put it.
    if (!sessionStart_ || buffer->presentationTime() < *sessionStart_) return true;
  }
  // Counted before it is queued, so the job's decrement cannot come first.
  ++pending_;
  std::weak_ptr<AssetWriter> weak = weak_from_this();
  queue_.async([weak, type = input.mediaType(), buffer] {
    if (auto writer = weak.lock()) {
      writer->write(type, buffer);
      --writer->pending_;
    }
  });
  return true;
}

// Runs on the queue. The status is looked at again because the writer may have failed or been
// cancelled since the append, and the sample is then dropped.
void AssetWriter::write(MediaType type, const SampleBufferPtr& buffer) {
  MediaTime start;
  {
    std::lock_guard lock(mutex_);
    if (status_ != Status::Writing || !encoder_) return;
    // Always set here, as append queues nothing without a start. The encoder can be used below
    // without the lock because only jobs on this same queue release it while the writer lives.
    start = *sessionStart_;
  }
  const double seconds = buffer->presentationTime().toSeconds() - start.toSeconds();
  Error error;
  bool ok;
  const auto& format = *buffer->formatDescription();
  if (type == MediaType::Video) {
    // BGRA keeps all its channels together, so only the first plane is filled.
    const std::uint8_t* planes[4] = {buffer->pixels().data(), nullptr, nullptr, nullptr};
    const int strides[4] = {buffer->bytesPerRow(), 0, 0, 0};
    ok = encoder_->encodeVideo(planes, strides, AV_PIX_FMT_BGRA, format.dimensions().width,
                               format.dimensions().height, seconds, &error);
  } else {
    ok = encoder_->encodeAudio(buffer->samples().data(), buffer->numSamples(), format.sampleRate(),
                               format.channels(), seconds, &error);
  }
  if (!ok) {
    std::lock_guard lock(mutex_);
    failWith(error);
  }
}

void AssetWriter::finishWritingWithCompletionHandler(std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    if (status_ == Status::Writing && !finishing_) {
      // Refuses further appends at once, while the status stays Writing so that samples already
      // queued are still encoded. A second finish takes the other branch.
      finishing_ = true;
    } else {
      // A writer that failed before this finish still holds its unfinished file: it goes now.
      queue_.async([self = shared_from_this(), done = std::move(done)] {
        std::unique_ptr<MovieFileEncoder> unfinished;
        {
          std::lock_guard lock(self->mutex_);
          if (self->status_ == Status::Failed) unfinished = std::move(self->encoder_);
        }
        unfinished.reset();
        if (done) done();
      });
      return;
    }
  }
  auto self = shared_from_this();
  // The job holds the writer alive until the handler has run, and being queued last it follows
  // every accepted sample.
  queue_.async([self, done = std::move(done)] {
    std::unique_ptr<MovieFileEncoder> encoder;
    {
      std::lock_guard lock(self->mutex_);
      encoder = std::move(self->encoder_);
    }
    bool failed;
    {
      std::lock_guard lock(self->mutex_);
      // A cancel or a failed sample since the finish was asked for shows here, and the file is
      // then not completed.
      failed = self->status_ != Status::Writing;
    }
    Error error;
    const bool finished = !failed && encoder && encoder->finish(&error);
    encoder.reset();  // an unfinished file goes with it
    {
      std::lock_guard lock(self->mutex_);
      if (finished) {
        self->status_ = Status::Completed;
      } else if (!failed) {
        self->failWith(error);
      }
    }
    // Called with no lock held, so the handler can ask for the status and the error.
    if (done) done();
  });
}

void AssetWriter::cancelWriting() {
  {
    std::lock_guard lock(mutex_);
    if (status_ != Status::Writing && status_ != Status::Unknown) return;
    // Set at once, so samples still queued are dropped. The encoder itself is released on the
    // queue, since a sample may be going through it right now.
    status_ = Status::Cancelled;
  }
  auto self = shared_from_this();
  queue_.async([self] {
    std::lock_guard lock(self->mutex_);
    self->encoder_.reset();
  });
}

AssetWriter::Status AssetWriter::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<Error> AssetWriter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace platform
