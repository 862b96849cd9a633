// Each picture reader called directly, as the decoder's table calls it, on input of any length:
// the signature table keeps short input from most of them, but a reader must not rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/BmpPicture.h"
#include "platform/media/DecodedImage.h"
#include "platform/media/GifPicture.h"
#include "platform/media/JpegPicture.h"
#include "platform/media/PngPicture.h"
#include "platform/testing/MediaFixtures.h"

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

// A PNG whose stream goes on past its rows, the checksum of its last chunk broken: libpng read
// the stream to its end after the last row, whatever its length (a 2 MB picture of 1 × 1 whose
// stream inflates to 2 GiB of zeros held a reader 11 s), and refused the picture for what it
// found there.
std::string pngGoingOnPastItsRows(int width, int height, bool interlaced) {
  auto bytes = testing::MediaFixtures::pngInflatingPastItsRows(width, height, interlaced, 0x5A,
                                                               std::uint64_t{64} << 20);
  // The last IDAT's checksum, just before the 12 bytes of IEND.
  bytes[bytes.size() - 13] ^= 0x01;
  return bytes;
}

// A grey JPEG whose scan is followed by another: libjpeg read on to the end marker after the
// last row and refused the picture for a scan it did not expect.
std::string jpegGoingOnPastItsRows() {
  testing::MediaFixtures::JpegWriting how;
  how.space = JCS_GRAYSCALE;
  how.components = 1;
  auto bytes = testing::MediaFixtures::jpeg(
      16, 16, how, [](int, JSAMPLE* row) { std::fill(row, row + 16, JSAMPLE{0x5A}); });
  const auto scan = bytes.find("\xFF\xDA");
  const auto end = bytes.size() - 2;  // the end marker
  return bytes.insert(end, bytes.substr(scan, end - scan));
}

// A reader takes of a picture's stream what its rows need, and what comes after them is never
// read: it costs nothing and breaks nothing. Read whole or smaller, by each way the PNG reader
// has of reading rows and passes.
TEST(PictureReadersTest, EveryReaderEndsWhereThePicturesRowsEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> (*size)(std::string_view);
    std::optional<DecodedImage> (*decode)(std::string_view, PictureSize);
    PictureSize within;
  };
  const Case cases[] = {
      {"PNG of 1 × 1",
       pngGoingOnPastItsRows(1, 1, false),
       PngPicture::size,
       PngPicture::decode,
       {}},
      {"PNG read smaller, row by row",
       pngGoingOnPastItsRows(64, 64, false),
       PngPicture::size,
       PngPicture::decode,
       {8, 8}},
      {"interlaced PNG read whole",
       pngGoingOnPastItsRows(64, 64, true),
       PngPicture::size,
       PngPicture::decode,
       {}},
      {"interlaced PNG read narrower, its passes in order",
       pngGoingOnPastItsRows(64, 64, true),
       PngPicture::size,
       PngPicture::decode,
       {32, 64}},
      {"interlaced PNG read narrower, its passes side by side",
       pngGoingOnPastItsRows(1024, 1024, true),
       PngPicture::size,
       PngPicture::decode,
       {512, 1024}},
      {"JPEG", jpegGoingOnPastItsRows(), JpegPicture::size, JpegPicture::decode, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = c.size(c.bytes);
    const auto image = c.decode(c.bytes, c.within);
    if (!size || !image) {
      ADD_FAILURE() << "refused";
      continue;
    }
    EXPECT_GE(image->width, c.within.width > 0 ? c.within.width : size->width);
    EXPECT_GE(image->height, c.within.height > 0 ? c.within.height : size->height);
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    // Every pixel the grey of the rows.
    std::size_t first = 0;
    while (first < image->pixels.size() && image->pixels[first] == (first % 4 == 3 ? 0xFF : 0x5A))
      ++first;
    EXPECT_EQ(first, image->pixels.size()) << "not grey from byte " << first;
  }
}

}  // namespace
}  // namespace platform
