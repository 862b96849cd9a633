#include "platform/media/PixelConversion.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace platform {

void PixelConversion::FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

PixelConversion::FramePtr PixelConversion::allocate(int format, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  // Alignment 0: FFmpeg's own for this processor, rows and planes padded as its code expects.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  return frame;
}

PixelConversion::FramePtr PixelConversion::copyIn(const std::uint8_t* const planes[4],
                                                  const int strides[4], int format, int width,
                                                  int height) {
  auto frame = allocate(format, width, height);
  if (!frame) return nullptr;
  const std::uint8_t* from[4] = {planes[0], planes[1], planes[2], planes[3]};
  av_image_copy(frame->data, frame->linesize, from, strides, static_cast<AVPixelFormat>(format),
                width, height);
  return frame;
}

PixelConversion::FramePtr PixelConversion::convert(const AVFrame& source, int format, int width,
                                                   int height) {
  if (source.width <= 0 || source.height <= 0) return nullptr;
  SwsContext* scaler = sws_getContext(
      source.width, source.height, static_cast<AVPixelFormat>(source.format), width, height,
      static_cast<AVPixelFormat>(format), SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return nullptr;
  auto into = allocate(format, width, height);
  if (into) {
    sws_scale(scaler, source.data, source.linesize, 0, source.height, into->data, into->linesize);
  }
  sws_freeContext(scaler);
  return into;
}

bool PixelConversion::toBGRA(const AVFrame& source, int width, int height, std::uint8_t* into,
                             int intoStride) {
  auto converted = convert(source, AV_PIX_FMT_BGRA, width, height);
  if (!converted) return false;
  const auto row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(into + static_cast<std::ptrdiff_t>(y) * intoStride,
                converted->data[0] + static_cast<std::ptrdiff_t>(y) * converted->linesize[0], row);
  }
  return true;
}

std::optional<DecodedImage> PixelConversion::toBGRA(const AVFrame& source, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  if (!toBGRA(source, width, height, image.pixels.data(), image.bytesPerRow())) {
    return std::nullopt;
  }
  return image;
}

std::optional<DecodedImage> PixelConversion::scaleBGRA(const DecodedImage& image, int width,
                                                       int height) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  const std::uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {image.bytesPerRow(), 0, 0, 0};
  auto source = copyIn(planes, strides, AV_PIX_FMT_BGRA, image.width, image.height);
  if (!source) return std::nullopt;
  return toBGRA(*source, width, height);
}

}  // namespace platform
