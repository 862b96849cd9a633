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
// is given here is either a frame that FFmpeg allocated with its own alignment and padding
// (pictures of our own are copied into one, a strip of rows at a time), or a picture's own
// buffer laid out with the same alignment and padding before its rows are closed up.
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
  // Writes a decoded frame's edge over its padding, as copyIn does, so that a scaled picture
  // keeps its colours to its edges; false (nothing written) when the frame is not padded or its
  // buffer is shared.
  static bool padEdges(AVFrame& frame);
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
  // `source` as BGRA pixels of width × height (rows without padding), converted straight into
  // the one buffer the picture keeps.
  static std::optional<DecodedImage> toBGRA(const AVFrame& source, int width, int height);
  // A picture of our own scaled to width × height, read a strip of rows at a time: no copy of
  // the whole picture is made on the way.
  static std::optional<DecodedImage> scaleBGRA(const DecodedImage& image, int width, int height);
};

}  // namespace platform
