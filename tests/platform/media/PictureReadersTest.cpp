// Each picture reader called directly, as the decoder's table calls it, on input of any length:
// the signature table keeps short input from most of them, but a reader must not rely on it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/media/BmpPicture.h"
#include "platform/media/DecodedImage.h"
#include "platform/media/GifPicture.h"
#include "platform/media/JpegPicture.h"
#include "platform/media/PngPicture.h"

namespace platform {
namespace {

struct Reader {
  const char* name;
  std::string_view signature;
  std::optional<PictureSize> (*size)(std::string_view);
  std::optional<DecodedImage> (*decode)(std::string_view, PictureSize);
};

const Reader kReaders[] = {
    {"PNG", "\x89PNG\r\n\x1a\n", PngPicture::size, PngPicture::decode},
    {"JPEG", "\xFF\xD8\xFF", JpegPicture::size, JpegPicture::decode},
    {"GIF", "GIF89a", GifPicture::size, GifPicture::decode},
    {"BMP", "BM", BmpPicture::size, BmpPicture::decode},
};

// libjpeg reported empty input from jpeg_mem_src, before the reader's jump buffer was set: the
// error handler jumped through an unset buffer.
TEST(PictureReadersTest, EveryReaderRefusesNoneOneOrTwoBytes) {
  for (const auto& reader : kReaders) {
    for (std::size_t length : {0, 1, 2}) {
      SCOPED_TRACE(std::string(reader.name) + " on " + std::to_string(length) + " bytes");
      for (const std::string& bytes :
           {std::string(reader.signature.substr(0, length)), std::string(length, '\0')}) {
        EXPECT_FALSE(reader.size(bytes));
        EXPECT_FALSE(reader.decode(bytes, {}));
        EXPECT_FALSE(reader.decode(bytes, {60, 60}));
      }
    }
  }
}

}  // namespace
}  // namespace platform
