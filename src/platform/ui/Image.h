#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/DecodedImage.h"
#include "platform/ui/Color.h"
#include "platform/ui/EncodedPicture.h"
#include "platform/ui/Geometry.h"

namespace platform {

enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class Image;
using ImagePtr = std::shared_ptr<const Image>;

// An image: its size in points, its scale, and where it came from (a resource name, a file,
// data, pixels made here or a colour). Its pixels are not decoded here: the encoded bytes of a
// picture from outside are kept (shared by its copies), in memory or in a file, for a renderer
// to decode at the size it draws.
class Image {
 public:
  Image(Size size, double scale = 1, std::optional<std::string> name = std::nullopt);

  // A resource image: resources/images/<name>[@2x|@3x].png (its own pixel size), else the size
  // table resources/images.json ({"name": [width, height]}); nothing for an unknown name.
  static ImagePtr named(const std::string& name);
  // An image from encoded data from outside (PNG, JPEG, GIF, BMP): its size from the picture's
  // header (PictureDecoder::sizeOfData), its pixels not decoded; nothing when the header cannot
  // be read or claims too large a picture.
  static ImagePtr fromData(const std::string& bytes, double scale = 1);
  // An image of encoded bytes whose picture's size, from its header, is `size` in pixels.
  static ImagePtr fromEncoded(std::shared_ptr<const EncodedPicture> encoded, PictureSize size,
                              double scale = 1);
  static ImagePtr fromFile(const std::filesystem::path& file, double scale = 1);
  // Pixels made here (a video's frame), shared by its copies and drawn as they are; nothing
  // for a picture without pixels.
  static ImagePtr fromPixels(DecodedImage picture, double scale = 1);
  static ImagePtr withColor(const Color& color, Size size = {1, 1});
  // Forgets the resource images read so far (tests that change the resource folder).
  static void clearNamedCache();

  const std::optional<std::string>& name() const { return name_; }
  Size size() const { return size_; }
  double scale() const { return scale_; }
  Size pixelSize() const { return {size_.width * scale_, size_.height * scale_}; }
  const std::optional<Color>& color() const { return color_; }
  // The encoded picture's bytes (fromData, fromFile, fromEncoded), else nothing; read from the
  // file that keeps them where they are not held in memory (empty when it is gone).
  std::shared_ptr<const std::string> encodedData() const {
    return encoded_ ? encoded_->bytes() : nullptr;
  }
  // The pixels made here (fromPixels), else nothing.
  const std::shared_ptr<const DecodedImage>& pixels() const { return pixels_; }
  // Whether it is a picture of its own pixels, encoded or made here (not art, a size or a
  // colour): its light is its own.
  bool isPicture() const { return encoded_ || pixels_; }
  // Tells pictures apart (0 without one): resized and re-rendered copies keep it.
  unsigned long long sourceId() const { return sourceId_; }
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  ImagePtr withRenderingMode(ImageRenderingMode mode) const;
  // The same picture drawn at another size in points.
  ImagePtr resized(Size size) const;
  // For dumps: the name, else "color #RRGGBB", else the size.
  std::string describe() const;

 private:
  Size size_;
  double scale_ = 1;
  std::optional<std::string> name_;
  std::optional<Color> color_;
  std::shared_ptr<const EncodedPicture> encoded_;
  std::shared_ptr<const DecodedImage> pixels_;
  unsigned long long sourceId_ = 0;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

}  // namespace platform
