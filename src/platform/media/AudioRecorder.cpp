/*
 * Writes PCM samples to an open file on a repeating main-queue timer, taking them from the
 * microphone's sound file and filling up with silence. The header is written first with an
 * open-ended data size and again with the real one when the recording finishes. The open file and
 * the running timer are separate states: a pause drops only the timer, so recording can go on in
 * the same file, while finishing closes the file and posts the delegate's call. The frame count
 * gives the current time, the check against the limit and the final size.
 */
#include "platform/media/AudioRecorder.h"

#include <cmath>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/MediaError.h"

namespace platform {

namespace {

constexpr long kEncodeFailed = -11834;

// Puts the most significant byte first, as CAF wants its header fields: 32 in 8 bytes becomes
// seven zero bytes and then 0x20.
void putBig(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

AudioRecorder::AudioRecorder(std::filesystem::path file, AudioRecorderSettings settings)
    : file_(std::move(file)), settings_(settings) {}

AudioRecorder::~AudioRecorder() {
  if (timer_) timer_->invalidate();
  if (out_) {
    // A recorder destroyed with its file open still leaves the true length in the header, though
    // no delegate is called.
    writeHeader(frames_ * settings_.channels * 2);
    std::fclose(out_);
  }
}

std::shared_ptr<AudioRecorder> AudioRecorder::withURL(const std::filesystem::path& file,
                                                      const AudioRecorderSettings& settings,
                                                      Error* error) {
  if (settings.bitDepth != 16 || settings.channels < 1 || settings.channels > 2 ||
      settings.sampleRate < 8000 || settings.sampleRate > 192000) {
    if (error) *error = Error(MediaError::kDomain, kEncodeFailed, "only 16-bit PCM is recorded");
    return nullptr;
  }
  return std::make_shared<AudioRecorder>(file, settings);
}

// Rewrites the header from the start of the file, then moves back to the end, where the next
// tick's samples must go.
bool AudioRecorder::writeHeader(std::int64_t dataBytes) {
  // File header, the format ('desc'), padding ('free') up to the samples ('data').
  std::string header = "caff";
  putBig(header, 1, 2);
  putBig(header, 0, 2);
  header += "desc";
  putBig(header, 32, 8);
  double rate = settings_.sampleRate;
  std::uint64_t rateBits;
  // CAF stores the rate as a 64-bit float, so the double's bit pattern is written, not a whole
  // number.
  std::memcpy(&rateBits, &rate, 8);
  putBig(header, rateBits, 8);
  header += "lpcm";
  putBig(header, 2, 4);  // signed integers, little-endian
  const int frameBytes = settings_.channels * 2;
  putBig(header, frameBytes, 4);  // bytes a packet
  putBig(header, 1, 4);           // frames a packet
  putBig(header, settings_.channels, 4);
  putBig(header, 16, 4);
  header += "free";
  // Leaves room for what follows: 8 bytes for this chunk's size, 12 for the data chunk's name and
  // size, 4 for the edit count. With 56 bytes written so far the padding is 4016, and the samples
  // start at 4096.
  const auto freeBytes = kHeaderBytes - static_cast<int>(header.size()) - 8 - 12 - 4;
  putBig(header, freeBytes, 8);
  header.append(freeBytes, '\0');
  header += "data";
  // -1 while the recording runs: the data go to the end of the file.
  putBig(header, dataBytes < 0 ? ~0ULL : static_cast<std::uint64_t>(dataBytes + 4), 8);
  // Belongs to the data chunk, hence the 4 added to its size: one second of stereo at 44100 Hz
  // gives 176400 + 4.
  putBig(header, 0, 4);  // edit count
  if (std::fseek(out_, 0, SEEK_SET) != 0) return false;
  const bool ok = std::fwrite(header.data(), 1, header.size(), out_) == header.size();
  std::fseek(out_, 0, SEEK_END);
  std::fflush(out_);
  return ok;
}

bool AudioRecorder::prepareToRecord() {
  if (isRecording()) return true;
  // A paused recording keeps its open file; opening it again with "w+b" would empty it.
  if (out_) return true;
  out_ = std::fopen(file_.c_str(), "w+b");
  if (!out_) {
    Log::warning("audio recorder: cannot create " + file_.string());
    return false;
  }
  frames_ = 0;
  return writeHeader(-1);
}

bool AudioRecorder::record() {
  if (isRecording()) return true;
  if (Permissions::shared().microphone() != AuthorizationStatus::Authorized) return false;
  if (!prepareToRecord()) return false;
  // Resuming after a pause keeps the reader at its place. Without a sound file, or with one that
  // does not open, the recording is silence.
  if (!sound_ && frames_ == 0) {
    // The microphone hears its file from the recording's start.
    auto microphone = CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio);
    if (auto file = microphone ? microphone->soundFile() : std::nullopt) {
      std::string reason;
      sound_ = AudioFileReader::open(*file, settings_.sampleRate, settings_.channels, reason);
    }
  }
  std::weak_ptr<AudioRecorder> weak = weak_from_this();
  timer_ = MainQueue::shared().every(kTick, [weak] {
    if (auto self = weak.lock()) self->tick();
  });
  return true;
}

bool AudioRecorder::recordForDuration(double seconds) {
  // Counted in frames written, not in time passed, so a pause does not use it up.
  limit_ = static_cast<std::int64_t>(std::llround(seconds * settings_.sampleRate));
  return record();
}

void AudioRecorder::pause() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

double AudioRecorder::currentTime() const {
  return static_cast<double>(frames_) / settings_.sampleRate;
}

void AudioRecorder::tick() {
  auto count = static_cast<std::int64_t>(std::llround(kTick * settings_.sampleRate));
  // The last tick is cut to the limit: 0.25 seconds at 44100 Hz is 11025 frames, written as 4410,
  // 4410 and 2205.
  if (limit_) count = std::min(count, *limit_ - frames_);
  std::vector<std::int16_t> samples;
  if (sound_) samples = sound_->read(static_cast<std::size_t>(count));
  // The reader gives fewer frames at its end; filling up to the full count keeps the file growing
  // in step with the clock.
  samples.resize(static_cast<std::size_t>(count) * settings_.channels, 0);  // then silence
  const bool written =
      !failNextWrite_ && std::fwrite(samples.data(), 2, samples.size(), out_) == samples.size();
  // Cleared after each tick, so setting it fails a single write.
  failNextWrite_ = false;
  std::fflush(out_);
  if (!written) {
    pause();
    // The failed tick is not added to the frame count, so the final header covers only ticks
    // written in full.
    const Error error(MediaError::kDomain, kEncodeFailed, "cannot write " + file_.string());
    if (auto delegate = delegate_.lock()) delegate->audioRecorderEncodeErrorDidOccur(*this, error);
    finish(false);
    return;
  }
  frames_ += count;
  if (limit_ && frames_ >= *limit_) finish(true);
}

void AudioRecorder::stop() {
  if (!out_) return;
  finish(true);
}

// Once the file is closed a further call reports nothing, so a stop() made inside the error
// callback does not lead to a second finish report.
void AudioRecorder::finish(bool successfully) {
  pause();
  if (!out_) return;
  writeHeader(frames_ * settings_.channels * 2);
  std::fclose(out_);
  out_ = nullptr;
  sound_.reset();
  limit_.reset();
  // The strong pointer keeps the recorder alive until the posted block has run.
  auto self = shared_from_this();
  MainQueue::shared().async([self, successfully] {
    if (auto delegate = self->delegate_.lock()) {
      delegate->audioRecorderDidFinishRecording(*self, successfully);
    }
  });
}

bool AudioRecorder::deleteRecording() {
  if (isRecording()) return false;
  if (out_) {
    std::fclose(out_);
    out_ = nullptr;
  }
  frames_ = 0;
  std::error_code error;
  // With an error code passed, remove() does not throw on a file system error; it gives false
  // then, and also when there was no file.
  return std::filesystem::remove(file_, error);
}

}  // namespace platform
