#include "platform/media/PixelConversion.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/media/BoxReduction.h"

namespace platform {

namespace {

// What FFmpeg's own frames give every plane and libswscale's block-wise code relies on: rows
// aligned and padded to this many bytes, and at least this many bytes of the frame's buffer
// after each plane's last row.
constexpr int kRowAlignment = 32;
constexpr std::ptrdiff_t kBytesAfterPlane = 32;

// The rows of plane `plane` of a frame of that format and height.
int rowsOfPlane(const AVPixFmtDescriptor& descriptor, int plane, int height) {
  const bool chroma = (plane == 1 || plane == 2) && (descriptor.flags & AV_PIX_FMT_FLAG_PLANAR);
  return chroma ? AV_CEIL_RSHIFT(height, descriptor.log2_chroma_h) : height;
}

std::string describe(const AVFrame& frame) {
  const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
  return std::to_string(frame.width) + "x" + std::to_string(frame.height) + " " +
         (name ? name : "unknown");
}

// The buffer that holds a plane (FFmpeg 5's look-up takes a frame it may change; it does not).
AVBufferRef* bufferOfPlane(const AVFrame& frame, int plane) {
  return av_frame_get_plane_buffer(const_cast<AVFrame*>(&frame), plane);
}

// Where plane `plane`'s part of the frame's buffer ends: at the next plane in the same buffer,
// else at the buffer's end.
const std::uint8_t* endOfPlane(const AVFrame& frame, int plane, int planes) {
  AVBufferRef* buffer = bufferOfPlane(frame, plane);
  const std::uint8_t* end = buffer->data + buffer->size;
  for (int other = 0; other < planes; ++other) {
    if (frame.data[other] > frame.data[plane] && frame.data[other] < end) end = frame.data[other];
  }
  return end;
}

// Repeats each row's last pixel over the rest of its line, and the last row over the padding
// rows after it, so that what libswscale reads past the picture is the picture's own edge.
void writePadding(AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  const auto* descriptor = av_pix_fmt_desc_get(format);
  int steps[4] = {};
  av_image_fill_max_pixsteps(steps, nullptr, descriptor);
  const int planes = av_pix_fmt_count_planes(format);
  for (int plane = 0; plane < planes; ++plane) {
    const int rowBytes = av_image_get_linesize(format, frame.width, plane);
    const int step =
        (descriptor->flags & AV_PIX_FMT_FLAG_BITSTREAM) ? 1 : std::max(1, steps[plane]);
    const int line = frame.linesize[plane];
    const int rows = rowsOfPlane(*descriptor, plane, frame.height);
    std::uint8_t* data = frame.data[plane];
    for (int y = 0; y < rows; ++y) {
      std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * line;
      for (int x = rowBytes; x < line; ++x) row[x] = row[x - step];
    }
    const std::uint8_t* end = endOfPlane(frame, plane, planes);
    const std::uint8_t* last = data + static_cast<std::ptrdiff_t>(rows - 1) * line;
    std::uint8_t* after = data + static_cast<std::ptrdiff_t>(rows) * line;
    for (; end - after >= line; after += line) std::memcpy(after, last, line);
    std::memset(after, 0, static_cast<std::size_t>(end - after));
  }
}

// A picture of our own that libswscale writes into directly: its one buffer is laid out first
// as libswscale needs it (the first row at an aligned address, rows padded to whole blocks,
// bytes to spare after the last), then its rows are closed up in place.
constexpr std::size_t kOwnAlignment = 64;
constexpr std::size_t kOwnSpareBytes = 128;

struct OwnTarget {
  DecodedImage image;
  std::uint8_t* rows = nullptr;
  int stride = 0;
};

OwnTarget makeTarget(int width, int height) {
  OwnTarget target;
  target.image.width = width;
  target.image.height = height;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  target.stride = static_cast<int>((rowBytes + kOwnAlignment - 1) / kOwnAlignment * kOwnAlignment);
  target.image.pixels.resize(kOwnAlignment + static_cast<std::size_t>(target.stride) * height +
                             kOwnSpareBytes);
  std::uint8_t* start = target.image.pixels.data();
  target.rows = start + (kOwnAlignment - reinterpret_cast<std::uintptr_t>(start) % kOwnAlignment) %
                            kOwnAlignment;
  return target;
}

// The rows moved to the picture's own layout, without padding; the buffer stays the same.
DecodedImage closeUp(OwnTarget&& target) {
  auto& image = target.image;
  const auto rowBytes = static_cast<std::size_t>(image.bytesPerRow());
  for (int y = 0; y < image.height; ++y) {
    std::memmove(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                 target.rows + static_cast<std::ptrdiff_t>(y) * target.stride, rowBytes);
  }
  image.pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
  return std::move(image);
}

// A frame that describes the target's rows (for the checks and messages of scale()).
AVFrame frameOf(const OwnTarget& target) {
  AVFrame frame{};
  frame.format = AV_PIX_FMT_BGRA;
  frame.width = target.image.width;
  frame.height = target.image.height;
  frame.data[0] = target.rows;
  frame.linesize[0] = target.stride;
  return frame;
}

// Rows of a picture of our own handed to libswscale at a time.
constexpr int kStripRows = 64;

// The most bytes a strip handed to libswscale holds: a strip of a picture millions of pixels
// wide is a row or a few.
constexpr std::size_t kStripBytes = std::size_t{4} << 20;

// A strip of a picture's rows copied into a buffer of our own laid out as libswscale reads it
// (as makeTarget lays it out), each row's last pixel repeated over its padding and the last row
// over the rows after it and the bytes to spare: what libswscale reads past the rows is the
// picture's own edge. FFmpeg's frames are not used here: they refuse a row of millions.
void copyStrip(const DecodedImage& image, int top, int rows, OwnTarget& strip) {
  const auto rowBytes = static_cast<std::size_t>(image.bytesPerRow());
  std::uint8_t* const end = strip.image.pixels.data() + strip.image.pixels.size();
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* row = strip.rows + static_cast<std::ptrdiff_t>(y) * strip.stride;
    std::memcpy(row, image.pixels.data() + static_cast<std::size_t>(top + y) * rowBytes, rowBytes);
    for (std::size_t x = rowBytes; x < static_cast<std::size_t>(strip.stride); ++x) {
      row[x] = row[x - 4];
    }
  }
  const std::uint8_t* last = strip.rows + static_cast<std::ptrdiff_t>(rows - 1) * strip.stride;
  for (std::uint8_t* after = strip.rows + static_cast<std::ptrdiff_t>(rows) * strip.stride;
       after < end; after += strip.stride) {
    std::memcpy(after, last, std::min<std::size_t>(strip.stride, end - after));
  }
}

}  // namespace

void PixelConversion::FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

bool PixelConversion::isPadded(const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  const auto* descriptor = av_pix_fmt_desc_get(format);
  if (!descriptor || frame.width <= 0 || frame.height <= 0) return false;
  const int planes = av_pix_fmt_count_planes(format);
  for (int plane = 0; plane < planes; ++plane) {
    const int line = frame.linesize[plane];
    AVBufferRef* buffer = bufferOfPlane(frame, plane);
    if (!frame.data[plane] || !buffer || line < av_image_get_linesize(format, frame.width, plane) ||
        line % kRowAlignment != 0) {
      return false;
    }
    const std::uint8_t* rowsEnd =
        frame.data[plane] +
        static_cast<std::ptrdiff_t>(rowsOfPlane(*descriptor, plane, frame.height)) * line;
    if (buffer->data + buffer->size - rowsEnd < kBytesAfterPlane) return false;
  }
  return true;
}

PixelConversion::FramePtr PixelConversion::allocate(int format, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  // Alignment 0: FFmpeg's own for this processor, rows and planes padded as its code expects.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  if (!isPadded(*frame)) {
    Log::error("pixel conversion: a frame of " + describe(*frame) +
               " came without the padding libswscale writes into");
    return nullptr;
  }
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
  writePadding(*frame);
  return frame;
}

bool PixelConversion::padEdges(AVFrame& frame) {
  if (!isPadded(frame) || !av_frame_is_writable(&frame)) return false;
  writePadding(frame);
  return true;
}

bool PixelConversion::scale(SwsContext* scaler, const AVFrame& source, AVFrame& into) {
  const int rows =
      sws_scale(scaler, source.data, source.linesize, 0, source.height, into.data, into.linesize);
  if (rows == into.height) return true;
  Log::error("pixel conversion: libswscale made " + std::to_string(rows) + " of " +
             std::to_string(into.height) + " rows converting " + describe(source) + " to " +
             describe(into) + ", no picture");
  return false;
}

PixelConversion::FramePtr PixelConversion::convert(const AVFrame& source, int format, int width,
                                                   int height) {
  if (source.width <= 0 || source.height <= 0) return nullptr;
  SwsContext* scaler = sws_getContext(
      source.width, source.height, static_cast<AVPixelFormat>(source.format), width, height,
      static_cast<AVPixelFormat>(format), SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) {
    Log::error("pixel conversion: libswscale cannot convert " + describe(source));
    return nullptr;
  }
  auto into = allocate(format, width, height);
  if (into && !scale(scaler, source, *into)) into = nullptr;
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
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return std::nullopt;
  SwsContext* scaler =
      sws_getContext(source.width, source.height, static_cast<AVPixelFormat>(source.format), width,
                     height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) {
    Log::error("pixel conversion: libswscale cannot convert " + describe(source));
    return std::nullopt;
  }
  // Straight into the buffer the picture keeps.
  auto target = makeTarget(width, height);
  AVFrame into = frameOf(target);
  const bool made = scale(scaler, source, into);
  sws_freeContext(scaler);
  if (!made) return std::nullopt;
  return closeUp(std::move(target));
}

std::optional<DecodedImage> PixelConversion::scaleBGRA(const DecodedImage& image, int width,
                                                       int height) {
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  // libswscale fed a strip at a time reads outside its buffers (and ends the program) when it
  // reduces a side by more than about 128, where its filters are cut to their longest: whole
  // factors are taken first by averaging blocks, and libswscale scales by less than two.
  const int factorX = image.width / width, factorY = image.height / height;
  if (factorX > 1 || factorY > 1) {
    auto reduced = BoxReduction::reduce(image, factorX, factorY);
    if (reduced.width <= 0) return std::nullopt;
    if (reduced.width == width && reduced.height == height) return reduced;
    return scaleBGRA(reduced, width, height);
  }
  // The picture goes to libswscale a strip of rows at a time, each copied into a padded frame
  // of FFmpeg's (libswscale reads past its rows): never a copy of the whole picture.
  // The picture goes to libswscale a strip of rows at a time, each copied into a padded buffer
  // (libswscale reads past its rows): never a copy of the whole picture.
  const int stripHeight = static_cast<int>(
      std::clamp<std::size_t>(kStripBytes / static_cast<std::size_t>(image.bytesPerRow()), 1,
                              static_cast<std::size_t>(std::min(kStripRows, image.height))));
  SwsContext* scaler = sws_getContext(image.width, image.height, AV_PIX_FMT_BGRA, width, height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) {
    Log::error("pixel conversion: libswscale cannot scale a picture of " +
               std::to_string(image.width) + "x" + std::to_string(image.height));
    return std::nullopt;
  }
  auto strip = makeTarget(image.width, stripHeight);
  auto target = makeTarget(width, height);
  std::uint8_t* const into[4] = {target.rows, nullptr, nullptr, nullptr};
  const int intoStrides[4] = {target.stride, 0, 0, 0};
  const std::uint8_t* const from[4] = {strip.rows, nullptr, nullptr, nullptr};
  const int fromStrides[4] = {strip.stride, 0, 0, 0};
  int made = 0;
  for (int top = 0; top < image.height; top += stripHeight) {
    const int rows = std::min(stripHeight, image.height - top);
    copyStrip(image, top, rows, strip);
    made += sws_scale(scaler, from, fromStrides, top, rows, into, intoStrides);
  }
  sws_freeContext(scaler);
  if (made != height) {
    Log::error("pixel conversion: libswscale made " + std::to_string(made) + " of " +
               std::to_string(height) + " rows scaling a picture, no picture");
    return std::nullopt;
  }
  return closeUp(std::move(target));
}

}  // namespace platform
