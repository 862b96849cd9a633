/*
 * Turns a sound file into interleaved 16-bit samples on demand, through a demuxer, a decoder and a
 * resampler. Opening builds that chain and gives a reason at the first stage that fails; reading
 * pulls decoded frames into a pending buffer until it holds enough, then cuts the request off its
 * front. The end comes in two steps: the decoder is flushed, and once it runs dry the resampler is
 * drained and the reader counts as ended. The calls share one packet, one frame and the pending
 * buffer, so they must not overlap.
 */
#include "platform/media/AudioFileReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace platform {

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::filesystem::path& file,
                                                       int sampleRate, int channels,
                                                       std::string& error) {
  // The level is global to FFmpeg, so this quiets its log for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  // Owned from here on: an early return below frees what was already allocated through the
  // destructor, whose FFmpeg calls accept null pointers.
  std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
  reader->sampleRate_ = sampleRate;
  reader->channels_ = channels;
  const auto name = file.filename().string();
  if (!std::filesystem::is_regular_file(file)) {
    error = "no file " + file.string();
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  if (avformat_open_input(&reader->format_, file.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(reader->format_, nullptr) < 0 ||
      (reader->stream_ =
           av_find_best_stream(reader->format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)) < 0 ||
      !codec) {
    error = name + " holds no sound";
    return nullptr;
  }
  const auto* stream = reader->format_->streams[reader->stream_];
  reader->decoder_ = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(reader->decoder_, stream->codecpar) < 0 ||
      avcodec_open2(reader->decoder_, codec, nullptr) < 0 ||
      reader->decoder_->ch_layout.nb_channels <= 0 || reader->decoder_->sample_rate <= 0) {
    error = name + " holds sound that cannot be decoded";
    return nullptr;
  }
  AVChannelLayout out;
  av_channel_layout_default(&out, channels);
  const int made = swr_alloc_set_opts2(&reader->resampler_, &out, AV_SAMPLE_FMT_S16, sampleRate,
                                       &reader->decoder_->ch_layout, reader->decoder_->sample_fmt,
                                       reader->decoder_->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  if (made < 0 || swr_init(reader->resampler_) < 0) {
    error = name + ": its sound cannot be converted";
    return nullptr;
  }
  // The container counts in units of AV_TIME_BASE, a million to the second, so 2500000 gives 2.5
  // seconds.
  if (reader->format_->duration > 0) {
    reader->duration_ = static_cast<double>(reader->format_->duration) / AV_TIME_BASE;
  }
  reader->packet_ = av_packet_alloc();
  reader->frame_ = av_frame_alloc();
  return reader;
}

AudioFileReader::~AudioFileReader() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  swr_free(&resampler_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

// A null frame gives no input and drains the resampler. The pending buffer grows to the upper
// estimate, is written in place and is then cut to what was really converted; a negative result
// counts as zero and adds nothing.
void AudioFileReader::convert(const AVFrame* frame) {
  const int capacity = swr_get_out_samples(resampler_, frame ? frame->nb_samples : 0);
  if (capacity <= 0) return;
  const auto at = pending_.size();
  // Sizes here are samples, not frames: room for 1024 stereo frames adds 2048 entries.
  pending_.resize(at + static_cast<std::size_t>(capacity) * channels_);
  auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + at);
  const int converted =
      swr_convert(resampler_, &out, capacity,
                  frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                  frame ? frame->nb_samples : 0);
  pending_.resize(at + static_cast<std::size_t>(std::max(0, converted)) * channels_);
}

// Asks the decoder for a frame first and feeds it a packet only when it has none ready, since one
// packet can yield several frames or none. False may still come with samples added by the last
// drain, so read() goes by what is pending.
bool AudioFileReader::decodeMore() {
  if (ended_) return false;
  while (true) {
    const int received = avcodec_receive_frame(decoder_, frame_);
    if (received == 0) {
      convert(frame_);
      av_frame_unref(frame_);
      return true;
    }
    if (received == AVERROR_EOF) {
      convert(nullptr);  // what the resampler still holds
      ended_ = true;
      return false;
    }
    if (flushed_) {
      // A decoder that neither gives frames nor ends after the flush: stop here.
      convert(nullptr);
      ended_ = true;
      return false;
    }
    if (av_read_frame(format_, packet_) < 0) {
      // The null packet starts the decoder's flush; the loop then collects the frames it still
      // holds.
      avcodec_send_packet(decoder_, nullptr);
      flushed_ = true;
      continue;
    }
    if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
    // The packet is reused for the next read, so it is released whether or not it belonged to the
    // chosen stream.
    av_packet_unref(packet_);
  }
}

std::vector<std::int16_t> AudioFileReader::read(std::size_t frames) {
  const auto wanted = frames * static_cast<std::size_t>(channels_);
  while (pending_.size() < wanted && decodeMore()) {
  }
  // What is left over waits for the next call: with 1152 mono frames pending and 1000 wanted, 152
  // stay.
  const auto count = std::min(wanted, pending_.size());
  std::vector<std::int16_t> out(pending_.begin(), pending_.begin() + static_cast<long>(count));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
  return out;
}

}  // namespace platform
