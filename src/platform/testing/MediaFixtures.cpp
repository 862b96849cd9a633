/*
 * Makes the sound, video and picture files that tests feed to the media code, so none has to be
 * stored. WAV headers and one kind of PNG are put together byte by byte; the rest goes through
 * LAME, FFmpeg, libjpeg or libpng. M4A and MP4 share one path: streams are opened, the header is
 * written, frames are encoded and muxed in time order, then the encoders are flushed and the
 * trailer is written. Some makers write to a path, others return the bytes. Many library failures
 * surface as exceptions from one small helper.
 */
#include "platform/testing/MediaFixtures.h"

#include "platform/media/CodePicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <zlib.h>

namespace platform::testing {

namespace {

// Takes the condition that must hold, not the failure, and throws when it does not.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("media fixture: " + what);
}

// A sine as 16-bit samples; the count is rounded, so 0.5 s at 16000 Hz gives 8000. An amplitude of
// 1 peaks at 32767, and anything above 1 would not fit the sample type.
std::vector<std::int16_t> tone(double seconds, int sampleRate, double frequency, double amplitude) {
  const auto count = static_cast<std::size_t>(std::llround(seconds * sampleRate));
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * frequency *
                                          static_cast<double>(i) / sampleRate);
    samples[i] = static_cast<std::int16_t>(std::lround(v * 32767));
  }
  return samples;
}

// Lowest byte first, as RIFF wants: 0x01020304 goes out as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// One encoder feeding one stream of the output.
struct Encoder {
  AVCodecContext* context = nullptr;
  // Belongs to the output's format context, which frees it; the destructor leaves it alone.
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  std::int64_t next = 0;  // pts of the next frame, in the encoder's time base
  // Both calls accept null, so an encoder that was never opened (the picture of a sound-only file)
  // is destroyed without trouble.
  ~Encoder() {
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

// Writes out every packet the encoder has ready. The loop ends when the encoder wants more input
// or, after a flush, has reached its end, so it is called after each frame sent.
void drain(AVFormatContext* output, Encoder& encoder) {
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(encoder.context, packet) == 0) {
    // The muxer may pick another time base for the stream when the header is written. If it chose
    // 1/12800, pts 3 counted in 1/25 becomes 1536.
    av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
    packet->stream_index = encoder.stream->index;
    // This call takes over the packet's data and leaves it blank, so the same packet can be
    // received into again.
    check(av_interleaved_write_frame(output, packet) >= 0, "cannot write a packet");
  }
  av_packet_free(&packet);
}

void openAudio(AVFormatContext* output, Encoder& encoder) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  check(codec != nullptr, "no AAC encoder");
  encoder.context = avcodec_alloc_context3(codec);
  auto* c = encoder.context;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = 44100;
  av_channel_layout_default(&c->ch_layout, 1);
  c->bit_rate = 64000;
  // One tick is one sample, so a frame's pts is simply the number of samples before it.
  c->time_base = AVRational{1, c->sample_rate};
  // Containers such as MP4 keep the codec's setup in their header, not in the packets. The flag
  // has to be set before the encoder is opened.
  if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(c, codec, nullptr) >= 0, "cannot open the AAC encoder");
  encoder.stream = avformat_new_stream(output, nullptr);
  // Copied after opening, because only then does the context hold the setup data the container's
  // header needs.
  avcodec_parameters_from_context(encoder.stream->codecpar, c);
  encoder.stream->time_base = c->time_base;
  encoder.frame = av_frame_alloc();
  encoder.frame->format = c->sample_fmt;
  // The encoder fixes its frame size when it opens (1024 samples for plain AAC), so the frame
  // cannot be sized earlier.
  encoder.frame->nb_samples = c->frame_size;
  encoder.frame->sample_rate = c->sample_rate;
  av_channel_layout_copy(&encoder.frame->ch_layout, &c->ch_layout);
  check(av_frame_get_buffer(encoder.frame, 0) >= 0, "no audio frame");
}

void openVideo(AVFormatContext* output, Encoder& encoder, int width, int height) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  // An FFmpeg built without an H.264 encoder still gives a playable file, with MPEG-4 video in it.
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  check(codec != nullptr, "no video encoder");
  encoder.context = avcodec_alloc_context3(codec);
  auto* c = encoder.context;
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture, so pts counts frames; encodeVideoFrame and writeContainer rely on the
  // same 25 a second.
  c->time_base = AVRational{1, 25};
  c->framerate = AVRational{25, 1};
  // A key frame comes at least once a second, which gives seeks somewhere to land.
  c->gop_size = 25;
  c->bit_rate = 200000;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The result is not checked: an H.264 encoder that lacks this option just keeps its own
  // settings.
  if (codec->id == AV_CODEC_ID_H264) av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  check(avcodec_open2(c, codec, nullptr) >= 0, "cannot open the video encoder");
  encoder.stream = avformat_new_stream(output, nullptr);
  avcodec_parameters_from_context(encoder.stream->codecpar, c);
  encoder.stream->time_base = c->time_base;
  encoder.frame = av_frame_alloc();
  encoder.frame->format = c->pix_fmt;
  encoder.frame->width = width;
  encoder.frame->height = height;
  check(av_frame_get_buffer(encoder.frame, 0) >= 0, "no video frame");
}

// Sends the next frame; false once `seconds` are covered (the encoder is then flushed).
bool encodeAudioFrame(AVFormatContext* output, Encoder& encoder, double seconds) {
  auto* c = encoder.context;
  const auto total = static_cast<std::int64_t>(std::llround(seconds * c->sample_rate));
  if (encoder.next >= total) return false;
  // The encoder may still hold a reference to the buffer of the last frame; this gives the frame a
  // buffer of its own before the samples are overwritten.
  check(av_frame_make_writable(encoder.frame) >= 0, "audio frame busy");
  // The last frame may be short. One second is 44100 samples: 43 frames of 1024 make 44032, and
  // the last carries 68.
  const int count = static_cast<int>(std::min<std::int64_t>(c->frame_size, total - encoder.next));
  auto* samples = reinterpret_cast<float*>(encoder.frame->data[0]);
  for (int i = 0; i < c->frame_size; ++i) {
    // Time is counted from the start of the stream, not of the frame, so the sine runs on without
    // a jump between frames.
    const double t = static_cast<double>(encoder.next + i) / c->sample_rate;
    samples[i] = i < count ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * t)) : 0;
  }
  encoder.frame->nb_samples = count;
  encoder.frame->pts = encoder.next;
  // Advances by the samples really sent, so `next` lands exactly on the total and the following
  // call returns false.
  encoder.next += count;
  check(avcodec_send_frame(c, encoder.frame) >= 0, "audio frame refused");
  drain(output, encoder);
  return true;
}

bool encodeVideoFrame(AVFormatContext* output, Encoder& encoder, double seconds) {
  auto* c = encoder.context;
  const auto total = static_cast<std::int64_t>(std::llround(seconds * 25));
  if (encoder.next >= total) return false;
  check(av_frame_make_writable(encoder.frame) >= 0, "video frame busy");
  auto* f = encoder.frame;
  for (int y = 0; y < c->height; ++y) {
    for (int x = 0; x < c->width; ++x) {
      // The sum wraps at 256, which makes a diagonal ramp that moves with each frame: x 200, y 100
      // in frame 10 is 330, stored as 74. Rows are found through linesize, since FFmpeg may pad
      // them beyond the width.
      f->data[0][y * f->linesize[0] + x] = static_cast<std::uint8_t>(x + y + encoder.next * 3);
    }
  }
  // In 4:2:0 the two colour planes are half the picture's size each way, so width and height
  // should be even.
  for (int y = 0; y < c->height / 2; ++y) {
    for (int x = 0; x < c->width / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = static_cast<std::uint8_t>(128 + y + encoder.next * 2);
      f->data[2][y * f->linesize[2] + x] = static_cast<std::uint8_t>(64 + x + encoder.next * 5);
    }
  }
  f->pts = encoder.next++;
  check(avcodec_send_frame(c, f) >= 0, "video frame refused");
  drain(output, encoder);
  return true;
}

// A null frame tells the encoder that no more input comes, and it releases the packets it was
// holding back. No frame may be sent after this.
void flush(AVFormatContext* output, Encoder& encoder) {
  avcodec_send_frame(encoder.context, nullptr);
  drain(output, encoder);
}

void writeContainer(const std::filesystem::path& path, double seconds, bool video, int width,
                    int height, bool fastStart) {
  // Sets the level for FFmpeg in the whole process, not just for this file.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* output = nullptr;
  // FFmpeg chooses the container by the path's extension, so the name decides whether the file is
  // M4A or MP4.
  check(avformat_alloc_output_context2(&output, nullptr, nullptr, path.c_str()) >= 0,
        "no container for " + path.string());
  Encoder picture;
  Encoder sound;
  // Both streams have to exist before the header is written. Video is opened first and so becomes
  // stream 0 when there is one.
  if (video) openVideo(output, picture, width, height);
  openAudio(output, sound);
  check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "cannot create the file");
  AVDictionary* options = nullptr;
  // Moves the index ahead of the media data once the file is finished, so a player can start
  // before it has the whole file.
  if (fastStart) av_dict_set(&options, "movflags", "faststart", 0);
  check(avformat_write_header(output, &options) >= 0, "cannot write the header");
  av_dict_free(&options);
  bool moreVideo = video;
  bool moreAudio = true;
  while (moreVideo || moreAudio) {
    // Feed whichever stream is behind, so packets interleave.
    const double audioAt = static_cast<double>(sound.next) / 44100;
    const double videoAt = video ? static_cast<double>(picture.next) / 25 : seconds;
    // On a tie video goes first. After picture 0 video stands at 0.04 s and sound at 0, so two
    // sound frames follow (0.023 s, then 0.046 s) before picture 1. When one stream is finished,
    // the other takes every turn.
    if (moreVideo && (!moreAudio || videoAt <= audioAt)) {
      moreVideo = encodeVideoFrame(output, picture, seconds);
    } else {
      moreAudio = encodeAudioFrame(output, sound, seconds);
    }
  }
  // The encoders' held-back packets must be in the file before the trailer, which writes the index
  // of what came before it.
  if (video) flush(output, picture);
  flush(output, sound);
  check(av_write_trailer(output) >= 0, "cannot finish the file");
  avio_closep(&output->pb);
  avformat_free_context(output);
}

}  // namespace

// Writes a 44-byte header and then 16-bit PCM, with the same tone in every channel. One second of
// mono at 16000 Hz is 32000 data bytes, so the RIFF size field says 32036 and the file is 32044
// bytes long.
void MediaFixtures::writeWav(const std::filesystem::path& path, double seconds, int sampleRate,
                             int channels, double frequency, double amplitude) {
  const auto mono = tone(seconds, sampleRate, frequency, amplitude);
  const auto dataBytes = static_cast<std::uint32_t>(mono.size() * 2 * channels);
  std::string out = "RIFF";
  // The size leaves out "RIFF" and itself: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
  // data chunk's head make 36.
  putU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  putU32(out, 16);
  putU16(out, 1);
  putU16(out, static_cast<std::uint16_t>(channels));
  putU32(out, static_cast<std::uint32_t>(sampleRate));
  putU32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  putU16(out, static_cast<std::uint16_t>(channels * 2));
  putU16(out, 16);
  out += "data";
  putU32(out, dataBytes);
  for (auto sample : mono) {
    // Channels are interleaved, so each sample is repeated once a channel before the next one
    // follows.
    for (int c = 0; c < channels; ++c) putU16(out, static_cast<std::uint16_t>(sample));
  }
  std::ofstream(path, std::ios::binary) << out;
}

void MediaFixtures::writeMp3(const std::filesystem::path& path, double seconds) {
  constexpr int kRate = 44100;
  auto samples = tone(seconds, kRate, 440, 0.5);
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kRate);
  lame_set_out_samplerate(lame, kRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 128);
  // Makes LAME keep the first frame free for the tag that is copied in at the end; it has to be
  // set before lame_init_params.
  lame_set_bWriteVbrTag(lame, 1);
  check(lame_init_params(lame) >= 0, "LAME refused its settings");
  // LAME's documented worst case is 1.25 bytes a sample plus 7200; the rest leaves room for the
  // flush, which writes into the same buffer.
  std::vector<unsigned char> out(samples.size() * 5 / 4 + 7200 + 16384);
  int size =
      lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()),
                         out.data(), static_cast<int>(out.size()));
  check(size >= 0, "LAME could not encode");
  // Continues right behind the encoded bytes and is told only about the space left.
  const int flushed =
      lame_encode_flush(lame, out.data() + size, static_cast<int>(out.size()) - size);
  check(flushed >= 0, "LAME could not flush");
  size += flushed;
  // The first frame was kept free for the tag that tells the exact length.
  std::vector<unsigned char> tag(8192);
  // The tag carries totals for the whole stream, so it can be asked for only after the flush, and
  // before the handle is closed.
  const auto tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
  lame_close(lame);
  check(tagSize > 0 && tagSize <= static_cast<std::size_t>(size), "LAME gave no tag");
  // Overwrites the reserved frame in place, so the file's size does not change.
  std::copy(tag.begin(), tag.begin() + static_cast<long>(tagSize), out.begin());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), size);
}

void MediaFixtures::writeM4a(const std::filesystem::path& path, double seconds) {
  // The picture sizes are zero because nothing reads them when video is off.
  writeContainer(path, seconds, false, 0, 0, false);
}

void MediaFixtures::writeMp4(const std::filesystem::path& path, double seconds, int width,
                             int height, bool fastStart) {
  writeContainer(path, seconds, true, width, height, fastStart);
}

namespace {

// Encodes one picture with FFmpeg's PNG or MJPEG encoder into a file.
void writePicture(const std::filesystem::path& path, int width, int height,
                  const std::vector<std::uint8_t>& rgb) {
  av_log_set_level(AV_LOG_QUIET);
  // The comparison is exact: only lower-case .jpg and .jpeg give a JPEG, any other extension gets
  // PNG bytes.
  const bool jpeg = path.extension() == ".jpg" || path.extension() == ".jpeg";
  const AVCodec* codec = avcodec_find_encoder(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG);
  check(codec != nullptr, "no picture encoder");
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  // Full-range 4:4:4 keeps a colour sample for every pixel, so sharp edges are not blurred by
  // shared chroma. PNG takes the RGB bytes as they are.
  c->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_RGB24;
  c->time_base = AVRational{1, 1};
  if (jpeg) {
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Asks for a fixed quantiser of 2, near the fine end of the scale, in place of a bit rate.
    c->global_quality = FF_QP2LAMBDA * 2;
  }
  check(avcodec_open2(c, codec, nullptr) >= 0, "cannot open the picture encoder");
  AVFrame* frame = av_frame_alloc();
  frame->format = c->pix_fmt;
  frame->width = width;
  frame->height = height;
  check(av_frame_get_buffer(frame, 0) >= 0, "no picture frame");
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows lie packed, three bytes a pixel, so `rgb` must hold width * height * 3 bytes; nothing
      // here tests its size.
      const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      if (jpeg) {
        // The full-range JFIF conversion. Pure red gives 76 for the first plane, 84 for the second
        // and 255.5, clamped to 255, for the third; without the clamp that last value would not
        // fit a byte.
        const double r = p[0], g = p[1], b = p[2];
        frame->data[0][y * frame->linesize[0] + x] =
            static_cast<std::uint8_t>(std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 255.0));
        frame->data[1][y * frame->linesize[1] + x] = static_cast<std::uint8_t>(
            std::clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b, 0.0, 255.0));
        frame->data[2][y * frame->linesize[2] + x] = static_cast<std::uint8_t>(
            std::clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b, 0.0, 255.0));
      } else {
        std::copy_n(p, 3, frame->data[0] + y * frame->linesize[0] + x * 3);
      }
    }
  }
  frame->pts = 0;
  check(avcodec_send_frame(c, frame) >= 0, "picture refused");
  // Ends the input, so that an encoder which holds pictures back gives this one up in the loop
  // below.
  avcodec_send_frame(c, nullptr);
  AVPacket* packet = av_packet_alloc();
  std::string bytes;
  while (avcodec_receive_packet(c, packet) == 0) {
    bytes.append(reinterpret_cast<const char*>(packet->data), packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  check(!bytes.empty(), "the picture encoder gave nothing");
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

void MediaFixtures::writePng(const std::filesystem::path& path, int width, int height,
                             const std::vector<std::uint8_t>& rgb) {
  writePicture(path, width, height, rgb);
}

// An empty `format` asks for a picture without a code; otherwise CodePicture draws `text` inside
// `box`, and its pixels replace the buffer made here. The path's extension then picks PNG or JPEG.
void MediaFixtures::writeCodePicture(const std::filesystem::path& path, int width, int height,
                                     const std::string& format, const std::string& text,
                                     CodeBox box) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
  if (format.empty()) {
    // Something to look at that is no code: soft grey stripes.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        rgb[(static_cast<std::size_t>(y) * width + x) * 3] =
            rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 1] =
                static_cast<std::uint8_t>(200 + ((x / 40 + y / 60) % 2) * 40);
      }
    }
  } else {
    rgb =
        CodePicture::draw(width, height, format, text, {box.left, box.top, box.width, box.height});
  }
  writePicture(path, width, height, rgb);
}

// A file that cannot be opened gives an empty string, just as an empty file does, so callers
// cannot tell the two apart.
std::string MediaFixtures::read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Compresses in memory and asks `fill` for one row at a time, from the top down. The row buffer
// holds width * components samples and is reused, so whatever `fill` leaves untouched keeps the
// previous row's values.
std::string MediaFixtures::jpeg(int width, int height, const JpegWriting& how,
                                const std::function<void(int y, JSAMPLE* row)>& fill) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal libjpeg error, so the sizes, components and
  // scans passed in must fit together.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer itself and may replace it as it grows; `out` and `size` are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = how.components;
  info.in_color_space = how.space;
  // Needs the input colour space, and resets the other settings, so it stands after the one and
  // before the rest.
  jpeg_set_defaults(&info);
  if (how.quality > 0) jpeg_set_quality(&info, how.quality, TRUE);
  if (how.progressive) jpeg_simple_progression(&info);
  // A caller's own scan script replaces the one that jpeg_simple_progression has just set. Only a
  // pointer is kept, so `how` must stay alive until compression is finished.
  if (!how.scans.empty()) {
    info.scan_info = how.scans.data();
    info.num_scans = static_cast<int>(how.scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * how.components);
  while (info.next_scanline < info.image_height) {
    fill(static_cast<int>(info.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  // The buffer came from malloc inside libjpeg, and destroying the compressor does not release it.
  std::free(out);
  return bytes;
}

std::string MediaFixtures::png(int width, int height, const PngWriting& how,
                               const std::function<void(int y, std::uint8_t* row)>& fill) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands its output over in pieces; each is appended to `out`, which travels as the io
  // pointer.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
      },
      nullptr);
  // libpng refuses more than a million pixels a side by default; lifting the limit before the
  // header is set lets tests make larger pictures.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  // A negative level leaves libpng's default in place, while 0 really means no compression.
  if (how.compressionLevel >= 0) png_set_compression_level(png, how.compressionLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               how.depth, how.colourType, how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Gives 7 for an Adam7 picture and 1 otherwise.
  const int passes = png_set_interlace_handling(png);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  // Every pass takes the whole picture's rows; libpng keeps of each what the pass holds.
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      // With interlacing the same y is asked for once in every pass, seven times in all, so `fill`
      // has to give the same row each time.
      fill(y, row.data());
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MediaFixtures::progressiveJpeg(int width, int height) {
  JpegWriting how;
  how.progressive = true;
  // Three samples are written for each pixel, so this relies on the components and colour space
  // that JpegWriting starts with.
  return jpeg(width, height, how, [width, height](int y, JSAMPLE* row) {
    for (int x = 0; x < width; ++x) {
      // Scaled in whole numbers and just short of the top: in a picture 100 wide the last column
      // is 99 * 255 / 100 = 252.
      row[x * 3] = static_cast<JSAMPLE>(x * 255 / width);
      row[x * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
      row[x * 3 + 2] = 0x60;
    }
  });
}

namespace {

// A PNG chunk with its length and checksum.
std::string pngChunk(const char* type, const std::string& data) {
  const auto bigEndian = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  // The checksum covers the type and the data but not the length, and the length counts the data
  // alone. An empty chunk such as IEND therefore takes 12 bytes.
  const std::string typed = type + data;
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return bigEndian(static_cast<std::uint32_t>(data.size())) + typed +
         bigEndian(static_cast<std::uint32_t>(crc));
}

// What zlib makes of `input` (all of it), flushed as asked.
std::string deflated(z_stream& stream, const std::string& input, int flush) {
  std::string out;
  // zlib's field is not const, but deflate only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  char buffer[1 << 16];
  // A full buffer may mean more output is waiting, so the loop goes on until deflate leaves space
  // and has taken all the input. The stream keeps its state, so results of successive calls join
  // into one zlib stream.
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    deflate(&stream, flush);
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (stream.avail_out == 0 || stream.avail_in > 0);
  return out;
}

}  // namespace

std::string MediaFixtures::pngInflatingPastItsRows(int width, int height, bool interlaced,
                                                   std::uint8_t shade, std::uint64_t zerosAfter,
                                                   std::size_t chunkBytes) {
  // The rows as stored, each with its filter byte (none), pass after pass when interlaced.
  std::string rows;
  const int passes = interlaced ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // Adam7 spreads the pixels over seven smaller pictures: one 8 wide has 1 column in the first
    // pass and 8 in the last.
    const auto columns = interlaced ? PNG_PASS_COLS(static_cast<png_uint_32>(width), pass)
                                    : static_cast<png_uint_32>(width);
    const auto count = interlaced ? PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass)
                                  : static_cast<png_uint_32>(height);
    // A pass without columns stores nothing, not even filter bytes. A picture 4 wide has no second
    // pass, since that one starts at x 4.
    if (columns == 0) continue;
    for (png_uint_32 y = 0; y < count; ++y) {
      rows += '\0';
      rows.append(columns, static_cast<char>(shade));
    }
  }
  // After a full flush zlib forgets what came before: every megabyte of zeros after it is the
  // same bytes, written once and repeated.
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string zlib = deflated(stream, rows, Z_FULL_FLUSH);
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
  const std::string zeros(kPiece, '\0');
  // The output of this first run is dropped. The next run then starts right behind a megabyte of
  // zeros and a full flush, just as each repeated copy will.
  deflated(stream, zeros, Z_FULL_FLUSH);
  const std::string piece = deflated(stream, zeros, Z_FULL_FLUSH);
  for (std::uint64_t left = zerosAfter; left > 0;) {
    const auto now = std::min(left, kPiece);
    // With 2.5 MiB asked for, the piece is appended twice and the last 524288 zeros are compressed
    // on their own. Each part ends on a byte boundary after its flush, so they can simply be
    // joined.
    zlib += now == kPiece ? piece : deflated(stream, std::string(now, '\0'), Z_FULL_FLUSH);
    left -= now;
  }
  // Gives the closing block and zlib's own four-byte checksum, which also counted the dropped run
  // and the piece made only once, and so has to be replaced.
  std::string end = deflated(stream, "", Z_FINISH);
  deflateEnd(&stream);
  // The checksum is of what the stream holds, not of what zlib was given: the rows, then zeros
  // (which leave the first sum as it is and add it to the second once each).
  const auto rowsSum =
      adler32(1, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(rows.size()));
  const std::uint64_t first = rowsSum & 0xFFFF;
  // If the rows gave sums of 5 and 9, three zeros would make the second 9 + 3 * 5 = 24. Reducing
  // the count by 65521 first keeps the product well within 64 bits, however many zeros are asked
  // for.
  const std::uint64_t second = ((rowsSum >> 16) + zerosAfter % 65521 * first) % 65521;
  const auto sum = static_cast<std::uint32_t>(second << 16 | first);
  end.replace(end.size() - 4, 4,
              std::string{static_cast<char>(sum >> 24), static_cast<char>(sum >> 16),
                          static_cast<char>(sum >> 8), static_cast<char>(sum)});
  zlib += end;

  std::string header(13, '\0');
  for (int i = 0; i < 4; ++i) {
    // Width, then height, highest byte first: 640 becomes 00 00 02 80.
    header[i] = static_cast<char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a sample; grey, compression, filters 0
  header[12] = interlaced ? 1 : 0;
  std::string png = "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header);
  // Decoders read consecutive IDAT chunks as one stream, so it may be cut anywhere: 2500 bytes
  // with chunkBytes 1000 give chunks of 1000, 1000 and 500. chunkBytes must be above 0, or the
  // loop would never advance.
  for (std::size_t at = 0; at < zlib.size(); at += chunkBytes) {
    png += pngChunk("IDAT", zlib.substr(at, chunkBytes));
  }
  return png + pngChunk("IEND", "");
}

}  // namespace platform::testing
