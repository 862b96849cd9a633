#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "platform/draw/PngEncoder.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

// Pictures in failure messages: their size, not their bytes.
inline void PrintTo(const RgbaPicture& picture, std::ostream* out) {
  *out << picture.width << "x" << picture.height << " picture";
}

}  // namespace platform

namespace platform::drawtest {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kWhite = 0xffffffff,
                   kClear = 0;

// A view of a frame and a colour.
inline std::shared_ptr<View> coloured(const Rect& frame, const Color& color) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(color);
  return view;
}

// A picture `width` × `height` pixels, its left half red and its right half green, as PNG bytes.
inline std::string halvesPng(int width, int height) {
  RgbaPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool left = x < width / 2;
      picture.pixels.insert(picture.pixels.end(),
                            {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, 255});
    }
  }
  return *PngEncoder::encode(picture, 1);
}

inline int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xff); }

// Whether two pixels are alike within `tolerance` in every channel.
inline bool near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {24, 16, 8, 0}) {
    if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
  }
  return true;
}

inline std::string hex(uint32_t pixel) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", pixel);
  return text;
}

// The columns that hold ink (any pixel not the background) in a picture.
struct InkSpan {
  int first = -1;
  int last = -1;
};
inline InkSpan inkColumns(const RgbaPicture& picture, uint32_t background) {
  InkSpan span;
  for (int x = 0; x < picture.width; ++x) {
    for (int y = 0; y < picture.height; ++y) {
      if (!near(picture.pixel(x, y), background, 40)) {
        if (span.first < 0) span.first = x;
        span.last = x;
        break;
      }
    }
  }
  return span;
}

}  // namespace platform::drawtest
