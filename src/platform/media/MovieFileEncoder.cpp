/*
 * Builds an MP4 from raw pictures and 16-bit sound. open sets up the encoders and writes the
 * header, encodeVideo and encodeAudio convert their input and push it through an encoder, and
 * drain moves the resulting packets into the muxer. Sound passes through a resampler and a FIFO
 * first, because the encoder wants frames of a fixed size. finish has to come last: it empties
 * every stage and writes the trailer. Until it succeeds, the destructor treats the file as
 * unfinished and deletes it.
 */
#include "platform/media/MovieFileEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/MediaError.h"
#include "platform/media/PixelConversion.h"

namespace platform {

namespace {

// Ticks a second for picture times; common rates come out whole, such as 3000 ticks a picture at
// 30 a second and 3600 at 25.
constexpr int kVideoTimescale = 90000;
constexpr long kEncodeFailed = -11834;
constexpr long kCannotCreateFile = -11823;

// The result is always false, so that a caller can report and return in one statement. A null
// error is allowed and drops the description.
bool fail(Error* error, long code, const std::string& description) {
  if (error) *error = Error(MediaError::kDomain, code, description);
  return false;
}

// Prefers libx264 and falls back to whatever H.264 encoder FFmpeg has registered. The result can
// be null, which canEncode checks before open uses it.
const AVCodec* h264Encoder() {
  if (const auto* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

// Rounds to the nearest step: with 16 fraction bits 1.0 becomes 65536 and -0.5 becomes -32768. The
// scaled value must fit 32 bits.
std::int32_t fixed(double value, int fractionBits) {
  return static_cast<std::int32_t>(std::lround(value * (1 << fractionBits)));
}

}  // namespace

// Both sides must be even because 4:2:0 pictures store colour at half the width and half the
// height.
bool MovieFileEncoder::canEncode(const VideoSettings& s) {
  return s.codec == "h264" && h264Encoder() != nullptr && s.width >= 16 && s.height >= 16 &&
         s.width <= 4096 && s.height <= 4096 && s.width % 2 == 0 && s.height % 2 == 0 &&
         s.averageBitRate > 0 && s.expectedSourceFrameRate > 0 &&
         (s.scalingMode == "aspect fill" || s.scalingMode == "aspect fit") &&
         (s.profileLevel == "baseline" || s.profileLevel == "main" || s.profileLevel == "high");
}

bool MovieFileEncoder::canEncode(const AudioSettings& s) {
  return s.format == "aac" && (s.channels == 1 || s.channels == 2) && s.sampleRate >= 8000 &&
         s.sampleRate <= 96000 && s.bitRate >= 16000 && s.bitRate <= 320000;
}

std::unique_ptr<MovieFileEncoder> MovieFileEncoder::open(const std::filesystem::path& file,
                                                         const Options& options, Error* error) {
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<MovieFileEncoder> encoder(new MovieFileEncoder());
  encoder->file_ = file;
  encoder->fastStart_ = options.fastStart;
  // Checked before the file is touched; a movie needs at least one track. Every later failure just
  // returns, and the destructor frees whatever was set up by then.
  if ((options.video && !canEncode(*options.video)) ||
      (options.audio && !canEncode(*options.audio)) || (!options.video && !options.audio)) {
    fail(error, kEncodeFailed, "these settings cannot be encoded");
    return nullptr;
  }
  if (avformat_alloc_output_context2(&encoder->output_, nullptr, "mp4", file.c_str()) < 0) {
    fail(error, kCannotCreateFile, "no MPEG-4 muxer");
    return nullptr;
  }
  auto* output = encoder->output_;
  if (options.video) {
    const auto& s = *options.video;
    const AVCodec* codec = h264Encoder();
    auto* c = encoder->video_ = avcodec_alloc_context3(codec);
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kVideoTimescale};
    c->framerate = AVRational{s.expectedSourceFrameRate, 1};
    c->bit_rate = s.averageBitRate;
    c->gop_size = std::max(1, s.maxKeyFrameInterval);
    // Without B-frames pictures leave the encoder in the order they are shown.
    c->max_b_frames = 0;
    c->thread_count = 1;
    // MP4 keeps the codec's parameter sets in the file's header and not in the stream, so this has
    // to be set before the encoder is opened.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "profile", s.profileLevel.c_str(), 0);
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
      fail(error, kEncodeFailed, "the H.264 encoder refuses these settings");
      return nullptr;
    }
    encoder->fillsFrame_ = s.scalingMode == "aspect fill";
    encoder->videoStream_ = avformat_new_stream(output, nullptr);
    // Must follow avcodec_open2, which produces the extradata copied here.
    avcodec_parameters_from_context(encoder->videoStream_->codecpar, c);
    // Only a wish: the muxer may choose another time base when it writes the header, which is why
    // drain rescales every packet.
    encoder->videoStream_->time_base = c->time_base;
    if (!options.transform.isIdentity()) {
      // The track header's matrix: a b 0 / c d 0 / tx ty 1, in 16.16 (and 2.30) fixed point.
      auto* matrix = reinterpret_cast<std::int32_t*>(av_stream_new_side_data(
          encoder->videoStream_, AV_PKT_DATA_DISPLAYMATRIX, sizeof(std::int32_t) * 9));
      const auto& t = options.transform;
      const std::int32_t values[9] = {fixed(t.a, 16),  fixed(t.b, 16),  0,
                                      fixed(t.c, 16),  fixed(t.d, 16),  0,
                                      fixed(t.tx, 16), fixed(t.ty, 16), 1 << 30};
      if (matrix) std::copy(values, values + 9, matrix);
    }
    encoder->picture_ = av_frame_alloc();
    encoder->picture_->format = c->pix_fmt;
    encoder->picture_->width = c->width;
    encoder->picture_->height = c->height;
    if (av_frame_get_buffer(encoder->picture_, 0) < 0) {
      fail(error, kEncodeFailed, "no memory for a picture");
      return nullptr;
    }
  }
  if (options.audio) {
    const auto& s = *options.audio;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    auto* c = encoder->audio_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c) {
      fail(error, kEncodeFailed, "no AAC encoder");
      return nullptr;
    }
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = s.sampleRate;
    av_channel_layout_default(&c->ch_layout, s.channels);
    c->bit_rate = s.bitRate;
    c->time_base = AVRational{1, s.sampleRate};
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) {
      fail(error, kEncodeFailed, "the AAC encoder refuses these settings");
      return nullptr;
    }
    encoder->audioStream_ = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(encoder->audioStream_->codecpar, c);
    encoder->audioStream_->time_base = c->time_base;
    // Sits between the resampler, which gives any number of samples, and the encoder, which takes
    // frame_size at a time. The size is a starting one; FFmpeg enlarges the FIFO when a write
    // needs more.
    encoder->fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.channels, c->frame_size * 4);
    encoder->sound_ = av_frame_alloc();
    encoder->sound_->format = c->sample_fmt;
    // Set before the buffer is allocated, so there is room for a full frame; the shorter last
    // frame reuses it.
    encoder->sound_->nb_samples = c->frame_size;
    encoder->sound_->sample_rate = c->sample_rate;
    av_channel_layout_copy(&encoder->sound_->ch_layout, &c->ch_layout);
    if (!encoder->fifo_ || av_frame_get_buffer(encoder->sound_, 0) < 0) {
      fail(error, kEncodeFailed, "no memory for sound");
      return nullptr;
    }
  }
  // Opened only after both encoders accepted their settings, so a refusal above leaves an existing
  // file at this path alone.
  if (avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) {
    fail(error, kCannotCreateFile, "cannot create " + file.string());
    return nullptr;
  }
  // From here on the file on disk is ours, and the destructor removes it unless finish succeeds.
  encoder->created_ = true;
  AVDictionary* muxing = nullptr;
  // Makes the muxer move the index ahead of the media data when the trailer is written.
  if (options.fastStart) av_dict_set(&muxing, "movflags", "faststart", 0);
  const int header = avformat_write_header(output, &muxing);
  av_dict_free(&muxing);
  if (header < 0) {
    fail(error, kCannotCreateFile, "cannot write the movie's header");
    return nullptr;
  }
  return encoder;
}

// The order matters at the end: the file is closed before its muxer context is freed, and removed
// only after it is closed. The error code overload keeps a failed removal from throwing out of the
// destructor.
MovieFileEncoder::~MovieFileEncoder() {
  sws_freeContext(scaler_);
  swr_free(&resampler_);
  if (fifo_) av_audio_fifo_free(fifo_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  if (output_) {
    if (output_->pb) avio_closep(&output_->pb);
    avformat_free_context(output_);
  }
  if (created_ && !finished_) {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
}

// Writes every packet the encoder has ready. The loop ends at the first nonzero result, normally
// "send more input" or, after a flush, "end of stream".
bool MovieFileEncoder::drain(AVCodecContext* encoder, AVStream* stream, Error* error) {
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  while (avcodec_receive_packet(encoder, packet) == 0) {
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, so the loop can reuse it without
    // an unref.
    if (av_interleaved_write_frame(output_, packet) < 0) {
      ok = fail(error, kEncodeFailed, "cannot write to " + file_.string());
      break;
    }
  }
  av_packet_free(&packet);
  return ok;
}

bool MovieFileEncoder::encodeVideo(const std::uint8_t* const planes[4], const int strides[4],
                                   int format, int width, int height, double seconds,
                                   Error* error) {
  if (!video_ || finished_) return fail(error, kEncodeFailed, "no video track");
  // Seconds to ticks: 0.5 becomes 45000.
  const auto pts = static_cast<std::int64_t>(std::llround(seconds * kVideoTimescale));
  // Presentation times have to rise strictly. Since the last one starts at -1, a picture at 0 is
  // accepted and negative times are dropped; a drop counts as success.
  if (pts <= lastVideoPts_) return true;
  if (width <= 0 || height <= 0) return fail(error, kEncodeFailed, "an empty picture");
  // Aspect fill: the middle of the picture with the movie's proportions; aspect fit: all of
  // it, with black around.
  const double target = static_cast<double>(video_->width) / video_->height;
  int cropWidth = width;
  int cropHeight = height;
  if (fillsFrame_) {
    // Too wide loses its sides, too tall loses top and bottom. A 1920 by 1080 picture for a 720 by
    // 720 movie has target 1, so cropWidth is 1080 and left is 420.
    if (static_cast<double>(width) / height > target) {
      cropWidth = std::max(1, static_cast<int>(std::lround(height * target)));
    } else {
      cropHeight = std::max(1, static_cast<int>(std::lround(width / target)));
    }
  }
  const int left = (width - cropWidth) / 2;
  const int top = (height - cropHeight) / 2;
  const auto* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  if (!descriptor) return fail(error, kEncodeFailed, "an unknown pixel format");
  const std::uint8_t* cropped[4] = {};
  for (int i = 0; i < 4 && planes[i]; ++i) {
    const bool chroma = i == 1 || i == 2;
    const int x = chroma ? (left >> descriptor->log2_chroma_w) : left;
    const int y = chroma ? (top >> descriptor->log2_chroma_h) : top;
    const int bytes = (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) ? 1 : descriptor->comp[0].step;
    cropped[i] = planes[i] + static_cast<std::ptrdiff_t>(y) * strides[i] + x * bytes;
  }
  int outWidth = video_->width;
  int outHeight = video_->height;
  if (!fillsFrame_) {
    // The smaller ratio makes the whole picture fit: 640 by 480 in 1280 by 720 has ratios 2 and
    // 1.5, so it becomes 960 by 720. Sizes are rounded down to even for the half-size colour
    // planes, and never below 2.
    const double scale = std::min(static_cast<double>(video_->width) / width,
                                  static_cast<double>(video_->height) / height);
    outWidth = std::max(2, static_cast<int>(width * scale) & ~1);
    outHeight = std::max(2, static_cast<int>(height * scale) & ~1);
  }
  // Returns the same context while sizes and format stay the same, otherwise frees it and makes
  // another, so the old pointer must be replaced by the result.
  scaler_ = sws_getCachedContext(scaler_, cropWidth, cropHeight, static_cast<AVPixelFormat>(format),
                                 outWidth, outHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
  // libswscale reads and writes whole blocks past the rows it is given: the caller's crop is
  // copied into a frame of FFmpeg's own, scaled into another, and copied into the picture.
  const auto source = PixelConversion::copyIn(cropped, strides, format, cropWidth, cropHeight);
  const auto scaled = PixelConversion::allocate(AV_PIX_FMT_YUV420P, outWidth, outHeight);
  // The encoder may still hold a reference to the previous picture's buffer; this gives picture_ a
  // buffer of its own before it is overwritten.
  if (!scaler_ || !source || !scaled || av_frame_make_writable(picture_) < 0) {
    return fail(error, kEncodeFailed, "cannot scale the picture");
  }
  if (!PixelConversion::scale(scaler_, *source, *scaled)) {
    return fail(error, kEncodeFailed, "cannot scale the picture");
  }
  int x = 0;
  int y = 0;
  if (!fillsFrame_) {
    // Black, then the picture in the middle.
    for (int row = 0; row < picture_->height; ++row) {
      // In limited-range video 16 is black for brightness and 128 is neutral for colour. The whole
      // frame is painted each time, since the size of the next source picture may differ and move
      // the bars.
      std::fill_n(picture_->data[0] + row * picture_->linesize[0], picture_->width, 16);
    }
    for (int p = 1; p < 3; ++p) {
      for (int row = 0; row < picture_->height / 2; ++row) {
        std::fill_n(picture_->data[p] + row * picture_->linesize[p], picture_->width / 2, 128);
      }
    }
    // Even offsets halve exactly, which keeps colour and brightness aligned. For 960 by 720 in
    // 1280 by 720, x is 160 and y is 0.
    x = ((video_->width - outWidth) / 2) & ~1;
    y = ((video_->height - outHeight) / 2) & ~1;
  }
  for (int p = 0; p < 3; ++p) {
    // Planes 1 and 2 have half the size and half the offset: 960 by 720 at x 160 becomes 480 by
    // 360 at 80. In aspect fill the copy covers the whole frame.
    const int shift = p == 0 ? 0 : 1;
    const int rows = (outHeight + shift) >> shift;
    const int bytes = (outWidth + shift) >> shift;
    for (int row = 0; row < rows; ++row) {
      std::copy_n(scaled->data[p] + row * scaled->linesize[p], bytes,
                  picture_->data[p] + ((y >> shift) + row) * picture_->linesize[p] + (x >> shift));
    }
  }
  picture_->pts = pts;
  lastVideoPts_ = pts;
  if (avcodec_send_frame(video_, picture_) < 0) {
    return fail(error, kEncodeFailed, "the H.264 encoder refused a picture");
  }
  // Emptied after every picture, so the encoder has room for the next one.
  return drain(video_, videoStream_, error);
}

bool MovieFileEncoder::encodeAudio(const std::int16_t* samples, std::size_t frames, int sampleRate,
                                   int channels, double seconds, Error* error) {
  if (!audio_ || finished_) return fail(error, kEncodeFailed, "no audio track");
  if (frames == 0) return true;
  if (sampleRate <= 0 || channels <= 0) return fail(error, kEncodeFailed, "an empty sound format");
  // Made at the first sound and again whenever the source's rate or channel count changes. It also
  // mixes to the track's own channel count.
  if (!resampler_ || sampleRate != resamplerRate_ || channels != resamplerChannels_) {
    swr_free(&resampler_);
    AVChannelLayout in;
    av_channel_layout_default(&in, channels);
    const int made =
        swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, AV_SAMPLE_FMT_FLTP,
                            audio_->sample_rate, &in, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(resampler_) < 0) {
      return fail(error, kEncodeFailed, "cannot resample the sound");
    }
    resamplerRate_ = sampleRate;
    resamplerChannels_ = channels;
  }
  // Only the first call's time is used, 0.5 seconds at 44100 Hz being sample 22050, and a negative
  // one becomes 0. After that the time line advances by counting samples, so later values of
  // seconds have no effect.
  if (!audioPts_)
    audioPts_ = std::max<std::int64_t>(0, std::llround(seconds * audio_->sample_rate));
  // An upper bound that includes samples the resampler held back earlier; the real number is what
  // swr_convert returns.
  const int capacity = swr_get_out_samples(resampler_, static_cast<int>(frames));
  std::vector<std::vector<float>> planes(audio_->ch_layout.nb_channels,
                                         std::vector<float>(std::max(capacity, 1)));
  // One pointer per channel, as planar float needs. The interleaved input below has a single
  // pointer for all channels.
  std::vector<std::uint8_t*> out;
  for (auto& plane : planes) out.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
  const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
  const int converted =
      swr_convert(resampler_, out.data(), capacity, &in, static_cast<int>(frames));
  if (converted < 0) return fail(error, kEncodeFailed, "cannot resample the sound");
  if (converted > 0) {
    av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out.data()), converted);
  }
  return encodeAudioFrames(false, error);
}

// Sends whole frames and keeps the remainder for the next call; with flush the remainder goes out
// as a short last frame. With a frame size of 1024 and 2500 samples waiting, two frames are sent
// and 452 samples stay, or follow as a third frame when flushing. audioPts_ must already be set.
bool MovieFileEncoder::encodeAudioFrames(bool flush, Error* error) {
  const int size = audio_->frame_size;
  while (av_audio_fifo_size(fifo_) >= size || (flush && av_audio_fifo_size(fifo_) > 0)) {
    if (av_frame_make_writable(sound_) < 0) return fail(error, kEncodeFailed, "sound frame busy");
    const int count = std::min(size, av_audio_fifo_size(fifo_));
    sound_->nb_samples = count;
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(sound_->data), count);
    // The time of the frame's first sample; adding count afterwards makes the frames follow each
    // other without gap or overlap.
    sound_->pts = *audioPts_;
    *audioPts_ += count;
    if (avcodec_send_frame(audio_, sound_) < 0) {
      return fail(error, kEncodeFailed, "the AAC encoder refused the sound");
    }
    if (!drain(audio_, audioStream_, error)) return false;
  }
  return true;
}

bool MovieFileEncoder::finish(Error* error) {
  // Calling it again after success does nothing.
  if (finished_) return true;
  bool ok = true;
  if (video_) {
    // A null frame tells the encoder that no more input comes, so that drain gets all it still
    // holds.
    avcodec_send_frame(video_, nullptr);
    ok = drain(video_, videoStream_, error) && ok;
  }
  // Without any sound there is no start time and nothing to flush.
  if (audio_ && audioPts_) {
    if (resampler_) {
      // What the resampler still holds.
      const int left = swr_get_out_samples(resampler_, 0);
      if (left > 0) {
        std::vector<std::vector<float>> planes(audio_->ch_layout.nb_channels,
                                               std::vector<float>(left));
        std::vector<std::uint8_t*> out;
        for (auto& plane : planes) out.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        // Null input asks for the held samples. They must reach the FIFO before the final flush,
        // or the end of the sound would be lost.
        const int got = swr_convert(resampler_, out.data(), left, nullptr, 0);
        if (got > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out.data()), got);
      }
    }
    ok = ok && encodeAudioFrames(true, error);
    avcodec_send_frame(audio_, nullptr);
    ok = ok && drain(audio_, audioStream_, error);
  }
  // Writes the index, so it needs the file still open and comes after the last packet of both
  // tracks.
  if (ok && av_write_trailer(output_) < 0)
    ok = fail(error, kEncodeFailed, "cannot finish the file");
  if (output_->pb) avio_closep(&output_->pb);
  // After a failure this stays false, and the destructor removes the partial file.
  finished_ = ok;
  return ok;
}

}  // namespace platform
