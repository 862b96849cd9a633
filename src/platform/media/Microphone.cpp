/*
 * Feeds a chosen array of samples to a handler in fixed-size buffers, driven by a repeating
 * main-queue timer. setInput loads the array, start rewinds it and arms the timer, and deliver
 * cuts one buffer per tick. The timer pointer doubles as the recording flag, so dropping it in
 * stop is what ends a recording.
 */
#include "platform/media/Microphone.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"

namespace platform {

namespace {

// The samples of a 16 kHz 16-bit mono PCM file, read with FFmpeg's demuxer.
std::optional<std::vector<std::int16_t>> readPcm(const std::filesystem::path& path) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::optional<std::vector<std::int16_t>> samples;
  if (avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams == 1) {
    const auto* parameters = context->streams[0]->codecpar;
    if (parameters->codec_id == AV_CODEC_ID_PCM_S16LE &&
        parameters->sample_rate == Microphone::kSampleRate &&
        parameters->ch_layout.nb_channels == 1) {
      // Set only once the format has passed, so a valid file without samples gives an empty vector
      // and a wrong format gives nullopt.
      samples.emplace();
      AVPacket* packet = av_packet_alloc();
      while (av_read_frame(context, packet) >= 0) {
        // Bytes to samples; an odd last byte in a packet is dropped.
        const auto count = static_cast<std::size_t>(packet->size) / 2;
        const auto at = samples->size();
        samples->resize(at + count);
        std::memcpy(samples->data() + at, packet->data, count * 2);
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
    }
  }
  avformat_close_input(&context);
  return samples;
}

}  // namespace

Microphone& Microphone::shared() {
  static auto* microphone = new Microphone();
  return *microphone;
}

void Microphone::requestPermission(std::function<void(bool)> done) {
  // Read now and captured, so a change before the callback runs is not reported.
  const bool granted = Permissions::shared().microphone() == AuthorizationStatus::Authorized;
  if (done) MainQueue::shared().async([done, granted] { done(granted); });
}

bool Microphone::start(BufferHandler handler) {
  if (isRecording()) return false;
  if (Permissions::shared().microphone() != AuthorizationStatus::Authorized) {
    Log::warning("microphone: recording without permission");
    return false;
  }
  handler_ = std::move(handler);
  position_ = 0;
  delivered_ = 0;
  timer_ = MainQueue::shared().every(kBufferSeconds, [this] { deliver(); });
  return true;
}

void Microphone::stop() {
  // The counters stay as they are, so currentTime() still tells the recording's length after a
  // stop.
  if (timer_) timer_->invalidate();
  timer_.reset();
  handler_ = nullptr;
}

bool Microphone::setInput(const std::optional<std::filesystem::path>& wav) {
  // Cleared before the file is read, so a refused file leaves silence and not the previous input.
  input_.clear();
  position_ = 0;
  if (!wav) return true;
  auto samples = readPcm(*wav);
  if (!samples) {
    Log::warning("microphone: " + wav->string() + " is not 16 kHz 16-bit mono PCM");
    return false;
  }
  input_ = std::move(*samples);
  return true;
}

void Microphone::deliver() {
  Buffer buffer;
  // Taken before delivered_ moves on, so it is the buffer's start: the third buffer has 3200 /
  // 16000 = 0.2 seconds.
  buffer.time = currentTime();
  buffer.samples.assign(kSamplesPerBuffer, 0);
  // position_ runs on past the end of the input, hence the clamp. With 2000 samples, the second
  // tick copies 400 from 1600 and leaves 1200 zeros; the third starts at 2000 and copies none.
  const auto from = std::min(position_, input_.size());
  const auto count = std::min<std::size_t>(kSamplesPerBuffer, input_.size() - from);
  std::copy_n(input_.begin() + static_cast<long>(from), count, buffer.samples.begin());
  position_ += kSamplesPerBuffer;
  delivered_ += kSamplesPerBuffer;
  double sum = 0;
  for (auto sample : buffer.samples) sum += static_cast<double>(sample) * sample;
  // A constant sample of 16384 gives a level of 0.5, about -6 decibels; zero is kept away from the
  // logarithm.
  buffer.level = std::sqrt(sum / kSamplesPerBuffer) / 32768.0;
  buffer.decibels = buffer.level > 0 ? std::max(kSilenceDecibels, 20 * std::log10(buffer.level))
                                     : kSilenceDecibels;
  auto handler = handler_;  // it may stop the recording
  if (handler) handler(buffer);
}

}  // namespace platform
