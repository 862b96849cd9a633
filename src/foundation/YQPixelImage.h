#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/DecodedImage.h"
#include "platform/ui/Image.h"

// A decoded picture with its pixels (RGBA, 8 bits each), for the image tools that scale and
// compress what is uploaded. Its size in points is its pixel size divided by its scale.
class YQPixelImage {
 public:
  YQPixelImage(int pixelWidth, int pixelHeight, double scale, std::vector<uint8_t> rgba);
  // Decodes PNG, JPEG, GIF or BMP data from outside with PictureDecoder::decodeData; nothing
  // when it cannot be read or is too large.
  // `within`: the most pixels it is read at (proportions kept): a larger picture is never held
  // whole at its own size.
  static std::shared_ptr<YQPixelImage> fromData(
      const std::string& bytes, double scale = 1,
      const std::optional<platform::PictureSize>& within = std::nullopt);
  static std::shared_ptr<YQPixelImage> fromFile(
      const std::filesystem::path& file, double scale = 1,
      const std::optional<platform::PictureSize>& within = std::nullopt);
  // One colour all over.
  static std::shared_ptr<YQPixelImage> filled(int pixelWidth, int pixelHeight, uint8_t red,
                                              uint8_t green, uint8_t blue, uint8_t alpha = 255,
                                              double scale = 1);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  double width() const { return width_ / scale_; }    // points
  double height() const { return height_ / scale_; }  // points
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  bool hasTransparency() const;

  // The picture as views show it: its pixels, at its scale.
  platform::ImagePtr shownImage() const;
  // JPEG at a quality from 0 (smallest) to 1 (best).
  std::string jpegData(double quality) const;
  std::string pngData() const;
  // The MD5 of its size and pixels (lower-case hex): what tells it from another picture, at the
  // cost of reading its pixels once, not of encoding them.
  std::string pixelDigest() const;
  // The picture stretched onto an opaque canvas of `width` × `height` points at `scale`
  // (transparent parts come out black).
  std::shared_ptr<YQPixelImage> drawnOpaque(double width, double height, double scale) const;
  // The part inside the rectangle in points (cut to the picture); nothing when none is left.
  std::shared_ptr<YQPixelImage> cropped(double x, double y, double width, double height) const;

 private:
  int width_;
  int height_;
  double scale_;
  std::vector<uint8_t> rgba_;
};
