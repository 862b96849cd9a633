/*
 * Holds a picture as rows of four bytes per pixel and turns it into other forms: an image for
 * views, JPEG or PNG bytes, a digest, or a new picture. The decoder and the view image use BGRA,
 * so red and blue are swapped on the way in and again on the way out, while everything between
 * works on RGBA. No method changes an existing picture; scaling and cropping build a new one.
 * Those two take points and multiply them by a scale to get pixels.
 */
#include "foundation/YQPixelImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/base/Crypto.h"
#include "platform/media/PictureDecoder.h"

// stb's implementations stay private to this file (other libraries may carry their own); it
// only writes and scales here, never reads outside pictures. GCC reports stb's reads as
// possibly uninitialised where it inlines them into this file's code (clang has no such
// warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {
constexpr int kChannels = 4;

// stb hands the encoded file over in pieces, so each call adds to the string `context` points at.
void appendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}
}  // namespace

// A scale of zero or less becomes 1, since width() and height() divide by it.
YQPixelImage::YQPixelImage(int pixelWidth, int pixelHeight, double scale, std::vector<uint8_t> rgba)
    : width_(pixelWidth),
      height_(pixelHeight),
      scale_(scale > 0 ? scale : 1),
      rgba_(std::move(rgba)) {
  // Short data is padded with zero bytes and long data is cut, because the encoders, the scaler
  // and cropped() read width × height × 4 bytes without checking. A 2 × 3 picture has 24.
  rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kChannels);
}

std::shared_ptr<YQPixelImage> YQPixelImage::fromData(
    const std::string& bytes, double scale, const std::optional<platform::PictureSize>& within) {
  auto picture = platform::PictureDecoder::decodeData(bytes, within);
  if (!picture) return nullptr;
  // BGRA to RGBA.
  std::vector<uint8_t> rgba = std::move(picture->pixels);
  for (std::size_t i = 0; i + 2 < rgba.size(); i += kChannels) std::swap(rgba[i], rgba[i + 2]);
  return std::make_shared<YQPixelImage>(picture->width, picture->height, scale, std::move(rgba));
}

std::shared_ptr<YQPixelImage> YQPixelImage::fromFile(
    const std::filesystem::path& file, double scale,
    const std::optional<platform::PictureSize>& within) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return fromData(bytes.str(), scale, within);
}

std::shared_ptr<YQPixelImage> YQPixelImage::filled(int pixelWidth, int pixelHeight, uint8_t red,
                                                   uint8_t green, uint8_t blue, uint8_t alpha,
                                                   double scale) {
  std::vector<uint8_t> rgba(static_cast<std::size_t>(pixelWidth) * pixelHeight * kChannels);
  for (std::size_t i = 0; i < rgba.size(); i += kChannels) {
    rgba[i] = red;
    rgba[i + 1] = green;
    rgba[i + 2] = blue;
    rgba[i + 3] = alpha;
  }
  return std::make_shared<YQPixelImage>(pixelWidth, pixelHeight, scale, std::move(rgba));
}

bool YQPixelImage::hasTransparency() const {
  // Alpha is the fourth byte of a pixel, so the walk starts at 3; it stops at the first pixel that
  // is not fully opaque.
  for (std::size_t i = 3; i < rgba_.size(); i += kChannels) {
    if (rgba_[i] != 255) return true;
  }
  return false;
}

platform::ImagePtr YQPixelImage::shownImage() const {
  // The pixels are copied here, so the swap below leaves rgba_ as it is.
  platform::DecodedImage picture{width_, height_, rgba_};
  // RGBA to BGRA.
  for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += kChannels) {
    std::swap(picture.pixels[i], picture.pixels[i + 2]);
  }
  return platform::Image::fromPixels(std::move(picture), scale_);
}

std::string YQPixelImage::jpegData(double quality) const {
  // stb takes whole qualities from 1 to 100: 0.8 becomes 80, and 0 becomes 1.
  const int stbQuality = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  std::string out;
  if (width_ > 0 && height_ > 0) {
    // JPEG has no alpha and stb ignores the fourth byte, so transparent pixels come out in their
    // stored colour. An empty picture skips this and gives an empty string.
    stbi_write_jpg_to_func(appendTo, &out, width_, height_, kChannels, rgba_.data(), stbQuality);
  }
  return out;
}

std::string YQPixelImage::pixelDigest() const {
  // The size goes in front because the bytes alone do not tell the shape: a 2 × 3 and a 3 × 2
  // picture of one colour have the same pixels.
  std::string bytes = std::to_string(width_) + "x" + std::to_string(height_) + ":";
  bytes.append(rgba_.begin(), rgba_.end());
  return platform::Crypto::md5Hex(bytes);
}

std::string YQPixelImage::pngData() const {
  std::string out;
  if (width_ > 0 && height_ > 0) {
    // The last argument is the length of one row in bytes; rows follow each other without padding.
    stbi_write_png_to_func(appendTo, &out, width_, height_, kChannels, rgba_.data(),
                           width_ * kChannels);
  }
  return out;
}

std::shared_ptr<YQPixelImage> YQPixelImage::drawnOpaque(double width, double height,
                                                        double scale) const {
  // Rounded to whole pixels, with at least one each way, so a tiny size still gives a picture.
  const int targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
  std::vector<uint8_t> out(static_cast<std::size_t>(targetWidth) * targetHeight * kChannels);
  // An empty source leaves the canvas at zero, which the loop below turns into opaque black.
  if (width_ > 0 && height_ > 0) {
    stbir_resize_uint8(rgba_.data(), width_, height_, 0, out.data(), targetWidth, targetHeight, 0,
                       kChannels);
  }
  // The canvas is opaque: what was transparent is drawn over black.
  for (std::size_t i = 0; i < out.size(); i += kChannels) {
    const unsigned alpha = out[i + 3];
    // Each colour is weakened by its alpha: 200 at alpha 128 becomes 200 * 128 / 255 = 100.
    for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(out[i + c] * alpha / 255);
    out[i + 3] = 255;
  }
  return std::make_shared<YQPixelImage>(targetWidth, targetHeight, scale, std::move(out));
}

std::shared_ptr<YQPixelImage> YQPixelImage::cropped(double x, double y, double width,
                                                    double height) const {
  // The edges are rounded, not the width. At scale 2, x 10.3 and width 5.2 give left 21 and right
  // 31, so 10 pixels. Holding right and bottom at or beyond left and top makes a negative size
  // come out empty.
  const int left = std::clamp(static_cast<int>(std::lround(x * scale_)), 0, width_);
  const int top = std::clamp(static_cast<int>(std::lround(y * scale_)), 0, height_);
  const int right = std::clamp(static_cast<int>(std::lround((x + width) * scale_)), left, width_);
  const int bottom = std::clamp(static_cast<int>(std::lround((y + height) * scale_)), top, height_);
  if (right == left || bottom == top) return nullptr;
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(right - left) * (bottom - top) * kChannels);
  for (int row = top; row < bottom; ++row) {
    // Skips the full rows above and then `left` pixels; with width 10, row 2 and left 3 the copy
    // starts at byte 92.
    const auto begin =
        rgba_.begin() + (static_cast<std::ptrdiff_t>(row) * width_ + left) * kChannels;
    out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(right - left) * kChannels);
  }
  return std::make_shared<YQPixelImage>(right - left, bottom - top, scale_, std::move(out));
}
