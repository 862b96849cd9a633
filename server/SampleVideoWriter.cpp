/*
 * Encodes a generated test picture into an MP4 file, frame by frame. Setup runs in a fixed order:
 * muxer and stream, encoder, output file, header. Each frame is then painted, stamped and sent,
 * and drain() moves finished packets on to the muxer. A null frame flushes the encoder before the
 * trailer is written. A failing step throws, and the owning pointers release what was set up until
 * then.
 */
#include "server/SampleVideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <memory>
#include <stdexcept>
#include <string>

namespace sywservice {

namespace {
// Also the unit of time: frame 25 is shown at 2.5 seconds.
constexpr int kFramesPerSecond = 10;

void check(int result, const char* what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(std::string("sample video: ") + what + ": " + text);
  }
}

// Hands the encoder's waiting packets to the file.
void drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
  while (true) {
    const int result = avcodec_receive_packet(codec, packet);
    // EAGAIN means the encoder wants another frame first, EOF that it is empty after the flush.
    // Both end the loop normally.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    check(result, "encode");
    // The muxer may have replaced the stream's time base while writing the header. With 1/10240,
    // for example, timestamp 3 in tenths becomes 3072.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, so the next round can reuse it.
    check(av_interleaved_write_frame(format, packet), "write");
  }
}
}  // namespace

void SampleVideoWriter::write(const std::filesystem::path& file, double seconds, int width,
                              int height) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) throw std::runtime_error("sample video: no MPEG-4 encoder");

  AVFormatContext* rawFormat = nullptr;
  check(avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", file.c_str()), "format");
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(rawFormat,
                                                                      [](AVFormatContext* f) {
                                                                        // Null when a step before avio_open failed. Freeing
                                                                        // the context does not close the file.
                                                                        if (f->pb)
                                                                          avio_closep(&f->pb);
                                                                        avformat_free_context(f);
                                                                      });
  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  if (!stream) throw std::runtime_error("sample video: no stream");

  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
      avcodec_alloc_context3(encoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = {1, kFramesPerSecond};
  codec->framerate = {kFramesPerSecond, 1};
  codec->gop_size = kFramesPerSecond;
  codec->bit_rate = 200000;
  // MP4 keeps the codec's setup data in the file header, so the encoder must know this before it
  // is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(codec.get(), encoder, nullptr), "open encoder");
  check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "parameters");
  stream->time_base = codec->time_base;
  check(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), "open file");
  check(avformat_write_header(format.get(), nullptr), "header");

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                     [](AVFrame* f) { av_frame_free(&f); });
  frame->format = codec->pix_fmt;
  frame->width = width;
  frame->height = height;
  check(av_frame_get_buffer(frame.get(), 0), "frame");
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });

  // Cuts off fractions of a frame: 2.58 seconds give 25 frames, and less than 0.1 gives none.
  const int frames = static_cast<int>(seconds * kFramesPerSecond);
  for (int index = 0; index < frames; ++index) {
    // The encoder may still hold the previous picture's buffer. Painting into it directly could
    // alter a frame already sent.
    check(av_frame_make_writable(frame.get()), "writable frame");
    // Bands of brightness that move to the right, in a colour that drifts.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Bands are 16 pixels wide with brightness 80 or 180. At x = 12, frame 0 gives 80 and
        // frame 1 gives 180, as 16 / 16 is odd.
        frame->data[0][y * frame->linesize[0] + x] =
            static_cast<uint8_t>(80 + ((x + index * 4) / 16 % 2) * 100);
      }
    }
    // YUV420P stores colour at half the width and height.
    for (int y = 0; y < height / 2; ++y) {
      for (int x = 0; x < width / 2; ++x) {
        frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + index * 3);
        frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(192 - index * 3);
      }
    }
    frame->pts = index;
    check(avcodec_send_frame(codec.get(), frame.get()), "send frame");
    drain(codec.get(), format.get(), stream, packet.get());
  }
  // Without the flush, packets the encoder holds back would be missing from the file.
  check(avcodec_send_frame(codec.get(), nullptr), "flush");
  drain(codec.get(), format.get(), stream, packet.get());
  // Writes the index players need, so it must follow the last packet and precede closing.
  check(av_write_trailer(format.get()), "trailer");
}

}  // namespace sywservice
