#include "platform/draw/PngEncoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr int kFastLevel = 1;

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp; nothing here has a destructor that the jump would skip
// (the row buffer and the output live in the caller's frame).
bool writePng(int width, int height, int level, const RgbaRowWriter& writeRow,
              std::vector<png_byte>& row, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_compression_level(png, level);
  // For a fast picture one cheap filter: trying all five on every row costs more than the
  // compression does, for a few per cent of size on screens of flat colour.
  if (level <= kFastLevel) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    writeRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> PngEncoder::encode(const RgbaPicture& picture, int compressionLevel) {
  if (picture.empty()) return std::nullopt;
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  if (picture.pixels.size() != stride * static_cast<std::size_t>(picture.height))
    return std::nullopt;
  return encode(
      picture.width, picture.height,
      [&](int y, uint8_t* out) {
        std::memcpy(out, picture.pixels.data() + static_cast<std::size_t>(y) * stride, stride);
      },
      compressionLevel);
}

std::optional<std::string> PngEncoder::encode(int width, int height, const RgbaRowWriter& row,
                                              int compressionLevel) {
  if (width <= 0 || height <= 0 || !row) return std::nullopt;
  std::vector<png_byte> buffer(static_cast<std::size_t>(width) * 4);
  std::string out;
  if (!writePng(width, height, std::clamp(compressionLevel, 0, 9), row, buffer, out))
    return std::nullopt;
  return out;
}

}  // namespace platform
