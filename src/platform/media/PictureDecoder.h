#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// Reads pictures from outside and scales pictures. PNG, JPEG, GIF and BMP are read with libpng,
// libjpeg-turbo, giflib and a reader of our own, none of which loads FFmpeg; the other kinds a
// photo file may be go through FFmpeg's decoders. Pictures of more than CameraScene::kMaxPixels
// are refused, not decoded. Every read of picture bytes first takes what its header says it may
// hold from the one budget of all the reads at once (PictureReadBudget), so that reads beyond
// it wait their turn.
class PictureDecoder {
 public:
  enum class ContentMode { AspectFit, AspectFill };

  // A picture file: PNG, JPEG or GIF as decodeData reads them, any other kind FFmpeg reads.
  static std::optional<DecodedImage> decode(const std::filesystem::path& file,
                                            std::string* error = nullptr);
  // Decodes picture bytes from outside (the network, a photo, a cache file): PNG, JPEG, GIF or
  // BMP, told by their first bytes, each through its own decoder alone (no probing of other
  // formats). A header claiming more than CameraScene::kMaxPixels is refused before the
  // picture is allocated. Nothing for bytes of any other kind, damaged or too large.
  static std::optional<DecodedImage> decodeData(const std::string& bytes,
                                                std::string* error = nullptr);
  // The same, read at the size that fits the picture's own within `within` (proportions kept;
  // a smaller picture as it is): read as decodeNear reads it, then the reduced picture scaled
  // to that size, so that both reads agree whatever the picture's shape.
  static std::optional<DecodedImage> decodeData(const std::string& bytes,
                                                const std::optional<PictureSize>& within,
                                                std::string* error = nullptr);
  // Picture bytes read for drawing at `within`: reduced by whole factors only, each side on its
  // own, while read, to no less than `within`'s side (the picture's own where that is smaller),
  // never held whole; the drawing scales what remains. A picture far wider than high drawn
  // small is reduced along its width and keeps as few rows as it is drawn with (at least one).
  // Loads neither FFmpeg nor a scaler.
  static std::optional<DecodedImage> decodeNear(const std::string& bytes, PictureSize within,
                                                std::string* error = nullptr);
  // The size of the picture decodeData would read, from its header alone; nothing where the
  // header's sides are refused (decodeData may still refuse what follows them).
  static std::optional<PictureSize> sizeOfData(std::string_view bytes);
  // `image` scaled with its proportions to fit inside `width` × `height` (AspectFit) or to
  // cover it (AspectFill: one side may be longer than asked); nothing is cut off. Neither
  // side of the result passes 8192 pixels (the decoding limit's side), so a thin picture is
  // filled only as far as that: the largest picture within the limit. An empty picture (and
  // the reason in `error`) when it cannot be scaled.
  static DecodedImage scaled(const DecodedImage& image, int width, int height, ContentMode mode,
                             std::string* error = nullptr);
};

}  // namespace platform
