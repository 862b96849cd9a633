#include "platform/media/ExportSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieFileEncoder.h"

namespace platform {

namespace {

constexpr long kExportFailed = -11800;
constexpr long kCancelled = -11847;
// Sound is decoded to this rate and channel count and reaches the encoder in the same form; the
// audio clock in reencode() is counted from them too.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr std::size_t kAudioChunk = 4096;

// Always false, with `why` as the export's error.
bool failExport(Error& error, const std::string& why) {
  error = Error(MediaError::kDomain, kExportFailed, why);
  return false;
}

// Hold this while using the reference returned below: one thread may set the function while an
// export's thread copies it.
std::mutex transcoderMutex;
ExportSession::Transcoder& transcoderForTesting() {
  static ExportSession::Transcoder transcoder;
  return transcoder;
}

// Medium quality: fits 480 × 360 (or 360 × 480), even sides, never larger than the source.
std::pair<int, int> mediumSize(int width, int height) {
  // 1920 × 1080 gives a scale of 0.25 and so 480 × 270; 100 × 75 keeps its scale of 1 and becomes
  // 100 × 74. A side that comes out under 16 is raised to 16, so 960 × 20 ends as 480 × 16.
  const int longSide = std::max(width, height);
  const int shortSide = std::min(width, height);
  const double scale = std::min({1.0, 480.0 / longSide, 360.0 / shortSide});
  return {std::max(16, static_cast<int>(width * scale) & ~1),
          std::max(16, static_cast<int>(height * scale) & ~1)};
}

// The source's video frames, decoded one at a time.
struct VideoSource {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool flushed = false;
  ~VideoSource() {
    // These calls accept null pointers, so a source whose open() stopped half-way, or was never
    // called, is released the same way.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
  bool open(const std::filesystem::path& file) {
    const AVCodec* codec = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0 ||
        (stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)) < 0 ||
        !codec) {
      return false;
    }
    decoder = avcodec_alloc_context3(codec);
    if (avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
      return false;
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return true;
  }
  // The next picture and its time; false at the end.
  bool next(double& seconds) {
    while (true) {
      const int received = avcodec_receive_frame(decoder, frame);
      if (received == 0) {
        const auto pts = frame->best_effort_timestamp;
        seconds = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(format->streams[stream]->time_base);
        return true;
      }
      // Other than at the end, a failed receive is taken as the decoder asking for more input.
      // After the flush there is none to give, so it ends the stream.
      if (received == AVERROR_EOF || flushed) return false;
      if (av_read_frame(format, packet) < 0) {
        // An empty packet makes the decoder hand out the pictures it still holds back; without it
        // the last ones would be lost.
        avcodec_send_packet(decoder, nullptr);
        flushed = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
    }
  }
};

}  // namespace

ExportSession::ExportSession(MovieAssetPtr asset) : asset_(std::move(asset)) {}

ExportSession::~ExportSession() {
  cancelled_ = true;
  queue_.sync([] {});
}

std::shared_ptr<ExportSession> ExportSession::exportSessionWithAsset(MovieAssetPtr asset,
                                                                     const std::string& preset) {
  // A null asset is refused here because transcode() uses asset_ without a check.
  if (preset != kPresetMediumQuality || !asset) return nullptr;
  return std::make_shared<ExportSession>(std::move(asset));
}

ExportSession::Status ExportSession::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<Error> ExportSession::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void ExportSession::cancelExport() {
  // The flag stops a running export at its next pass through the loop, and run() then sets the
  // status. Only an export that has not begun is marked here; one that finishes before it sees the
  // flag stays Completed.
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  if (status_ == Status::Unknown || status_ == Status::Waiting) status_ = Status::Cancelled;
}

namespace {
std::atomic<int> underWay{0};
// Counts an export from its asking until its handler returned, or its job was dropped.
struct UnderWay {
  UnderWay() { ++underWay; }
  ~UnderWay() { --underWay; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
};
}  // namespace

int ExportSession::exportsUnderWay() { return underWay; }

void ExportSession::setTranscoderForTesting(Transcoder transcoder) {
  std::lock_guard lock(transcoderMutex);
  transcoderForTesting() = std::move(transcoder);
}

void ExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    // Only the first call moves the status on, so a session exports at most once. The job of a
    // later call finds another status in run() and just calls its handler.
    if (status_ == Status::Unknown) status_ = Status::Waiting;
  }
  // The job holds the session, so the caller may let go of it during the export.
  auto self = shared_from_this();
  // The count sits behind a shared pointer so that copies of the job still count as one export.
  queue_.async([self, done = std::move(done), counted = std::make_shared<UnderWay>()] {
    self->run();
    if (done) done();
  });
}

void ExportSession::run() {
  {
    std::lock_guard lock(mutex_);
    if (status_ != Status::Waiting) return;  // cancelled before it began
    status_ = Status::Exporting;
  }
  Error error;
  // Runs without the lock, so status() and cancelExport() do not wait for the whole export.
  const bool ok = transcode(error);
  std::lock_guard lock(mutex_);
  if (ok) {
    status_ = Status::Completed;
    progress_ = 1;
  } else if (cancelled_) {
    status_ = Status::Cancelled;
    error_ = Error(MediaError::kDomain, kCancelled, "the export was cancelled");
  } else {
    status_ = Status::Failed;
    error_ = error;
  }
}

bool ExportSession::transcode(Error& error) {
  auto fail = [&error](const std::string& why) { return failExport(error, why); };
  if (fileType_ != "mp4") return fail("only MPEG-4 movies are exported");
  if (output_.empty()) return fail("no output address");
  std::error_code ignored;
  if (std::filesystem::exists(output_, ignored)) return fail(output_.string() + " already exists");
  if (!asset_->isReadable()) return fail(asset_->url().filename().string() + " is no movie");
  Transcoder standIn;
  {
    // Copied out so that the lock is not held while the export runs.
    std::lock_guard lock(transcoderMutex);
    standIn = transcoderForTesting();
  }
  if (!standIn) return reencode(error);
  if (cancelled_) return false;
  if (standIn(asset_->url(), output_, [&] { return reencode(error); })) return true;
  if (error.domain().empty()) fail("the stand-in export failed");
  return false;
}

bool ExportSession::reencode(Error& error) {
  auto fail = [&error](const std::string& why) { return failExport(error, why); };
  const auto videoTracks = asset_->tracksWithMediaType(MediaType::Video);
  const bool hasAudio = !asset_->tracksWithMediaType(MediaType::Audio).empty();

  VideoSource video;
  MovieFileEncoder::Options options;
  options.fastStart = fastStart_;
  if (!videoTracks.empty()) {
    if (!video.open(asset_->url())) return fail("the movie's pictures cannot be decoded");
    const auto [width, height] = mediumSize(video.decoder->width, video.decoder->height);
    VideoSettings settings;
    settings.width = width;
    settings.height = height;
    // Four bits for each pixel of the scaled picture: 480 × 270 gives 518400.
    settings.averageBitRate = width * height * 4;
    // At least 1, even when the track's nominal rate rounds to 0. A rate of 29.97 becomes 30, and
    // the key frame interval below 60 frames.
    settings.expectedSourceFrameRate =
        std::max(1, static_cast<int>(std::lround(videoTracks[0].nominalFrameRate)));
    settings.maxKeyFrameInterval = settings.expectedSourceFrameRate * 2;
    settings.scalingMode = "aspect fit";
    options.video = settings;
    options.transform = videoTracks[0].preferredTransform;
  }
  std::unique_ptr<AudioFileReader> sound;
  if (hasAudio) {
    std::string reason;
    sound = AudioFileReader::open(asset_->url(), kAudioRate, kAudioChannels, reason);
    if (!sound) return fail(reason);
    options.audio = AudioSettings{};
  }
  if (!options.video && !options.audio) return fail("the movie has no tracks");
  auto encoder = MovieFileEncoder::open(output_, options, &error);
  if (!encoder) return false;

  // Kept above zero because the progress is divided by it.
  const double duration = std::max(0.001, asset_->durationSeconds());
  bool moreVideo = options.video.has_value();
  bool moreAudio = options.audio.has_value();
  double videoAt = 0;
  double audioAt = 0;
  while (moreVideo || moreAudio) {
    if (cancelled_) return false;  // the encoder removes the unfinished file
    // Whichever stream is behind goes next, so the file interleaves as it is written.
    if (moreVideo && (!moreAudio || videoAt <= audioAt)) {
      double at = 0;
      moreVideo = video.next(at);
      if (!moreVideo) continue;
      videoAt = at;
      const auto* f = video.frame;
      if (!encoder->encodeVideo(f->data, f->linesize, f->format, f->width, f->height, at, &error)) {
        return false;
      }
      av_frame_unref(video.frame);
    } else {
      // The samples are interleaved, so their number divided by the channels gives the frames, and
      // an empty read means the sound has ended.
      auto samples = sound->read(kAudioChunk);
      if (samples.empty()) {
        moreAudio = false;
        continue;
      }
      if (!encoder->encodeAudio(samples.data(), samples.size() / kAudioChannels, kAudioRate,
                                kAudioChannels, audioAt, &error)) {
        return false;
      }
      // The audio time is counted from the frames written: 2048 of them move it on by about 0.046
      // seconds.
      audioAt += static_cast<double>(samples.size() / kAudioChannels) / kAudioRate;
    }
    // The stream that is further behind sets the progress, and one that has ended counts as the
    // full duration: with 10 seconds in all, video at 4 and audio at 5 give 0.4. It stays at 0.99
    // until run() sees that finish() succeeded.
    progress_ = std::min(
        0.99, std::min(moreVideo ? videoAt : duration, moreAudio ? audioAt : duration) / duration);
  }
  return encoder->finish(&error);
}

}  // namespace platform
