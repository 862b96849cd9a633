#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/media/DecodedImage.h"

struct AVFrame;
struct SwsContext;

namespace platform {

// Conversions and scaling through libswscale. Its converters work in whole blocks of pixels
// and write (and read) past the end of a narrow row and past the last row, so every buffer it
// is given here is a frame that FFmpeg allocated with its own alignment and padding: pictures
// of our own are copied into such a frame first, and results are copied out row by row.
class PixelConversion {
 public:
  struct FrameFree {
    void operator()(AVFrame* frame) const;
  };
  using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

  // A frame of FFmpeg's own of that pixel format and size; nothing when it cannot be made, or
  // comes without the padding isPadded asks for.
  static FramePtr allocate(int format, int width, int height);
  // True when every plane's rows are aligned and padded as libswscale's block-wise code needs
  // and the plane's buffer runs on past its last row.
  static bool isPadded(const AVFrame& frame);
  // `planes` of our own (pixel format `format`, width × height) copied into a frame of FFmpeg's,
  // its padding written with the picture's edge (libswscale reads it).
  static FramePtr copyIn(const std::uint8_t* const planes[4], const int strides[4], int format,
                         int width, int height);
  // `source` converted into `into` with `scaler` (made for their sizes and formats); false,
  // and a log line, unless libswscale made every row.
  static bool scale(SwsContext* scaler, const AVFrame& source, AVFrame& into);
  // `source` converted to `format` and scaled to width × height, bilinear; nothing when
  // libswscale cannot convert it.
  static FramePtr convert(const AVFrame& source, int format, int width, int height);
  // `source` as BGRA pixels of width × height into a buffer of our own: exactly `height` rows
  // of width × 4 bytes, `intoStride` bytes apart, are written. False when libswscale cannot
  // convert it.
  static bool toBGRA(const AVFrame& source, int width, int height, std::uint8_t* into,
                     int intoStride);
  // `source` as BGRA pixels of width × height (rows without padding).
  static std::optional<DecodedImage> toBGRA(const AVFrame& source, int width, int height);
  // A picture of our own scaled to width × height.
  static std::optional<DecodedImage> scaleBGRA(const DecodedImage& image, int width, int height);
};

}  // namespace platform
