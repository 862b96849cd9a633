/*
 * Plays without a sound device: a repeating main-queue timer moves the position on, and each tick
 * decodes the frames passed over and drops the samples. The position and the reader's own place
 * are counted separately, in frames at one fixed rate. Having a timer is what counts as playing. A
 * failure to open is reported to the delegate from play(), the end of the sound or a break in it
 * from the tick.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"

namespace platform {

AudioPlayer::AudioPlayer(std::filesystem::path file, double duration)
    : file_(std::move(file)), duration_(duration) {}

AudioPlayer::~AudioPlayer() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOfURL(const std::filesystem::path& file,
                                                            Error* error) {
  std::string reason;
  auto reader = AudioFileReader::open(file, kRate, 1, reason);
  if (!reader) {
    if (error) *error = MediaError::make(MediaError::kCannotDecode, reason);
    return nullptr;
  }
  // The length as decoded, read through once a stretch at a time.
  std::int64_t frames = 0;
  while (true) {
    // Asks for one second of frames at a time; an empty result means the end.
    const auto got = reader->read(kRate).size();
    if (got == 0) break;
    frames += static_cast<std::int64_t>(got);
  }
  if (frames == 0) {
    if (error)
      *error =
          MediaError::make(MediaError::kCannotDecode, file.filename().string() + " holds no sound");
    return nullptr;
  }
  return std::make_shared<AudioPlayer>(file, static_cast<double>(frames) / kRate);
}

bool AudioPlayer::openReader() {
  std::string reason;
  reader_ = AudioFileReader::open(file_, kRate, 1, reason);
  readerAt_ = 0;
  return reader_ != nullptr;
}

bool AudioPlayer::prepareToPlay() { return reader_ || openReader(); }

bool AudioPlayer::play() {
  if (isPlaying()) return true;
  if (!prepareToPlay()) {
    const auto error =
        MediaError::make(MediaError::kCannotDecode, "cannot decode " + file_.string());
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDecodeErrorDidOccur(*this, error);
    return false;
  }
  if (position_ >= static_cast<std::int64_t>(std::llround(duration_ * kRate))) position_ = 0;
  // The timer's block holds the player weakly, so a running timer does not keep it alive.
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  timer_ = MainQueue::shared().every(kTick, [weak] {
    if (auto self = weak.lock()) self->tick();
  });
  return true;
}

void AudioPlayer::pause() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void AudioPlayer::stop() {
  pause();
  setCurrentTime(0);
}

double AudioPlayer::currentTime() const { return static_cast<double>(position_) / kRate; }

void AudioPlayer::setCurrentTime(double seconds) {
  position_ = static_cast<std::int64_t>(std::llround(std::clamp(seconds, 0.0, duration_) * kRate));
  // The reader only goes forward, so a step back needs a new one from frame 0. A jump ahead keeps
  // it, and the next tick decodes the gap: from 2 to 5 seconds that is 132300 frames.
  if (position_ < readerAt_) reader_.reset();  // read again from the start
}

void AudioPlayer::tick() {
  const auto end = static_cast<std::int64_t>(std::llround(duration_ * kRate));
  // A tick is 4410 frames, the last one cut to the end: a sound of 10000 frames goes 4410, 8820,
  // 10000.
  const auto next =
      std::min(end, position_ + static_cast<std::int64_t>(std::llround(kTick * kRate)));
  if (!reader_) openReader();
  // Decode what is heard up to the new position.
  bool broken = !reader_;
  while (!broken && readerAt_ < next) {
    const auto got = reader_ ? reader_->read(static_cast<std::size_t>(next - readerAt_)).size() : 0;
    // Nothing read before the target means the sound stops short of the length measured at
    // creation; the position then stays at the last frame decoded.
    if (got == 0) broken = true;
    readerAt_ += static_cast<std::int64_t>(got);
  }
  position_ = broken ? readerAt_ : next;
  auto self = shared_from_this();
  if (broken) {
    pause();
    const auto error =
        MediaError::make(MediaError::kCannotDecode, file_.filename().string() + " breaks off");
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDecodeErrorDidOccur(*this, error);
    return;
  }
  if (position_ >= end) {
    // Stopped before the delegate is told, so a play() from its callback starts a timer that
    // nothing here cancels.
    pause();
    position_ = end;
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
  }
}

}  // namespace platform
