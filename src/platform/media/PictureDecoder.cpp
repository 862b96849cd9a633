#include "platform/media/PictureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/CameraScene.h"

namespace platform {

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
        if (got && frame->width > 0 && frame->height > 0) {
          SwsContext* scaler = sws_getContext(
              frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
              frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
          if (scaler) {
            image.emplace();
            image->width = frame->width;
            image->height = frame->height;
            image->pixels.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
            std::uint8_t* planes[4] = {image->pixels.data(), nullptr, nullptr, nullptr};
            int strides[4] = {image->bytesPerRow(), 0, 0, 0};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(scaler);
          }
        }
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
