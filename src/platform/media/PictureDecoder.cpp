#include "platform/media/PictureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/media/CameraScene.h"

namespace platform {

namespace {

// The decoder for the picture kinds the application takes from outside, told by their
// signatures; nothing for any other bytes.
AVCodecID pictureCodecOf(std::string_view bytes) {
  static const std::pair<std::string_view, AVCodecID> kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", AV_CODEC_ID_PNG},
      {"\xFF\xD8\xFF", AV_CODEC_ID_MJPEG},
      {"GIF87a", AV_CODEC_ID_GIF},
      {"GIF89a", AV_CODEC_ID_GIF},
      {"BM", AV_CODEC_ID_BMP},
  };
  for (const auto& [signature, codec] : kSignatures) {
    if (bytes.starts_with(signature)) return codec;
  }
  return AV_CODEC_ID_NONE;
}

// A decoded frame as BGRA pixels; nothing when libswscale cannot convert its format.
std::optional<DecodedImage> toBGRA(const AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<std::int64_t>(frame->width) * frame->height > CameraScene::kMaxPixels) {
    return std::nullopt;
  }
  SwsContext* scaler = sws_getContext(
      frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
      frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return std::nullopt;
  DecodedImage image;
  image.width = frame->width;
  image.height = frame->height;
  image.pixels.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
  std::uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {image.bytesPerRow(), 0, 0, 0};
  sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  return image;
}

}  // namespace

std::optional<DecodedImage> PictureDecoder::decodeData(const std::string& bytes,
                                                       std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  auto refuse = [&](const std::string& why) -> std::optional<DecodedImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  const AVCodecID id = pictureCodecOf(bytes);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec || bytes.size() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    return refuse("no picture");
  }
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::optional<DecodedImage> image;
  if (decoder && packet && frame) {
    // Every dimension the header claims is checked against the limit before a picture is
    // allocated; one picture needs no decoding threads.
    decoder->max_pixels = CameraScene::kMaxPixels;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) >= 0 &&
        av_new_packet(packet, static_cast<int>(bytes.size())) >= 0) {
      std::memcpy(packet->data, bytes.data(), bytes.size());
      // The whole file is one packet: the first picture it holds.
      if (avcodec_send_packet(decoder, packet) >= 0) {
        avcodec_send_packet(decoder, nullptr);
        if (avcodec_receive_frame(decoder, frame) == 0) image = toBGRA(frame);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  if (!image) return refuse("a damaged picture, or one larger than the limit");
  return image;
}

std::optional<DecodedImage> PictureDecoder::decode(const std::filesystem::path& file,
                                                   std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  auto refuse = [&](const std::string& why) -> std::optional<DecodedImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
    return refuse("cannot read " + file.string());
  }
  std::optional<DecodedImage> image;
  const AVCodec* codec = nullptr;
  const int stream = CameraScene::findStreamInfo(format)
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                         : -1;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::string reason = file.filename().string() + " is no picture";
  if (stream >= 0 && codec) {
    const auto* parameters = format->streams[stream]->codecpar;
    if (static_cast<std::int64_t>(parameters->width) * parameters->height >
        CameraScene::kMaxPixels) {
      reason = file.filename().string() + " is too large a picture";
    } else {
      decoder = avcodec_alloc_context3(codec);
      if (avcodec_parameters_to_context(decoder, parameters) >= 0 &&
          avcodec_open2(decoder, codec, nullptr) >= 0) {
        bool got = false;
        bool flushed = false;
        while (!got) {
          const int received = avcodec_receive_frame(decoder, frame);
          if (received == 0) {
            got = true;
            break;
          }
          if (received == AVERROR_EOF || flushed) break;
          if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(decoder, nullptr);
            flushed = true;
            continue;
          }
          if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
          av_packet_unref(packet);
        }
        if (got) image = toBGRA(frame);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  if (!image) return refuse(reason);
  return image;
}

DecodedImage PictureDecoder::scaled(const DecodedImage& image, int width, int height,
                                    ContentMode mode) {
  DecodedImage out;
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return out;
  const double sx = static_cast<double>(width) / image.width;
  const double sy = static_cast<double>(height) / image.height;
  // Fit lies inside the target, fill covers it (one side may reach beyond); both keep the
  // picture's proportions and the whole picture.
  const double scale = mode == ContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
  out.width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
  out.height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  SwsContext* scaler =
      sws_getContext(image.width, image.height, AV_PIX_FMT_BGRA, out.width, out.height,
                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return {};
  const std::uint8_t* from[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
  const int fromStrides[4] = {image.bytesPerRow(), 0, 0, 0};
  std::uint8_t* into[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  const int intoStrides[4] = {out.bytesPerRow(), 0, 0, 0};
  sws_scale(scaler, from, fromStrides, 0, image.height, into, intoStrides);
  sws_freeContext(scaler);
  return out;
}

}  // namespace platform
