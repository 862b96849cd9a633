// BMP pictures read by the program's own reader: each depth and form a BMP may have, read to
// the same pixels, and what a file does not hold refused before anything is allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/PictureDecoder.h"

namespace platform {
namespace {

std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A BMP of a Windows information header of `infoSize` bytes (40 or more; `extra` fills its
// end, the masks of a longer one), `tables` after it (palette or masks) and the pixel rows.
std::string bmp(int width, int height, int bits, std::uint32_t compression,
                const std::string& tables, const std::string& rows, std::uint32_t infoSize = 40,
                const std::string& extra = "") {
  const std::uint32_t pixelsAt = 14 + infoSize + static_cast<std::uint32_t>(tables.size());
  std::string info = le(infoSize, 4) + le(static_cast<std::uint32_t>(width), 4) +
                     le(static_cast<std::uint32_t>(height), 4) + le(1, 2) + le(bits, 2) +
                     le(compression, 4) + le(static_cast<std::uint32_t>(rows.size()), 4) +
                     le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
  info += extra;
  info.resize(infoSize, '\0');
  return "BM" + le(pixelsAt + static_cast<std::uint32_t>(rows.size()), 4) + le(0, 4) +
         le(pixelsAt, 4) + info + tables + rows;
}

// Red, green, blue and white as a palette of BGR0 entries.
const std::string kPalette = std::string("\0\0\xFF\0", 4) + std::string("\0\xFF\0\0", 4) +
                             std::string("\xFF\0\0\0", 4) + std::string("\xFF\xFF\xFF\0", 4);

// The pictures below are 3 × 2: red, green, blue over white, white, red (as 0xRRGGBB).
const std::vector<std::uint32_t> kExpected = {0xFF0000, 0x00FF00, 0x0000FF,
                                              0xFFFFFF, 0xFFFFFF, 0xFF0000};

TEST(BmpPictureTest, EveryDepthAndFormReadsToTheSamePixels) {
  const std::string bgr24Top = std::string("\0\0\xFF\0\xFF\0\xFF\0\0", 9) + std::string(3, '\0');
  const std::string bgr24Bottom =
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0\xFF", 9) + std::string(3, '\0');
  // 16 bits, 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, white 0x7FFF.
  const std::string rgb555 = le(0x7FFF, 2) + le(0x7FFF, 2) + le(0x7C00, 2) + std::string(2, '\0') +
                             le(0x7C00, 2) + le(0x03E0, 2) + le(0x001F, 2) + std::string(2, '\0');
  // 16 bits with masks 5-6-5.
  const std::string masks565 = le(0xF800, 4) + le(0x07E0, 4) + le(0x001F, 4);
  const std::string rgb565 = le(0xFFFF, 2) + le(0xFFFF, 2) + le(0xF800, 2) + std::string(2, '\0') +
                             le(0xF800, 2) + le(0x07E0, 2) + le(0x001F, 2) + std::string(2, '\0');
  // 32 bits, masks in a version 3 header with alpha: all opaque.
  const std::string masksArgb =
      le(0x00FF0000, 4) + le(0x0000FF00, 4) + le(0x000000FF, 4) + le(0xFF000000, 4);
  const std::string argb = le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0xFFFF0000, 4) +
                           le(0xFFFF0000, 4) + le(0xFF00FF00, 4) + le(0xFF0000FF, 4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"24 bits, bottom row first", bmp(3, 2, 24, 0, "", bgr24Bottom + bgr24Top)},
      {"24 bits, top row first", bmp(3, -2, 24, 0, "", bgr24Top + bgr24Bottom)},
      {"8 bits",
       bmp(3, 2, 8, 0, kPalette, std::string("\3\3\0\0", 4) + std::string("\0\1\2\0", 4))},
      {"4 bits",
       bmp(3, 2, 4, 0, kPalette, std::string("\x33\x00\0\0", 4) + std::string("\x01\x20\0\0", 4))},
      {"16 bits", bmp(3, 2, 16, 0, "", rgb555)},
      {"16 bits with masks", bmp(3, 2, 16, 3, masks565, rgb565)},
      {"32 bits with masks in the header", bmp(3, 2, 32, 3, "", argb, 56, masksArgb)},
      // Run lengths, bottom row first: a run of two whites, one red, end of row; then three
      // pixels as they are (padded to an even count), end of the picture.
      {"RLE8", bmp(3, 2, 8, 1, kPalette,
                   std::string("\x02\x03\x01\x00\x00\x00\x00\x03\x00\x01\x02\x00\x00\x01", 14))},
      {"RLE4", bmp(3, 2, 4, 2, kPalette,
                   std::string("\x02\x33\x01\x00\x00\x00\x00\x03\x01\x20\x00\x01", 12))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size = PictureDecoder::sizeOfData(c.bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 3);
    EXPECT_EQ(size->height, 2);
    const auto image = PictureDecoder::decodeData(c.bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(image->rgbAt(i % 3, i / 3), kExpected[i]) << i;
      EXPECT_EQ(image->pixels[static_cast<std::size_t>(i) * 4 + 3], 0xFF) << i;
    }
  }
}

TEST(BmpPictureTest, OneBitAPixelReadsFromTheHighestBit) {
  // Red and white: the bottom row white, white, red; the top row red, white, red.
  const auto image =
      PictureDecoder::decodeData(bmp(3, 2, 1, 0, kPalette.substr(0, 4) + kPalette.substr(12, 4),
                                     std::string("\xC0\0\0\0", 4) + std::string("\x40\0\0\0", 4)));
  ASSERT_TRUE(image);
  const std::uint32_t expected[] = {0xFF0000, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0xFFFFFF, 0xFF0000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image->rgbAt(i % 3, i / 3), expected[i]) << i;
}

// What the file does not hold is no picture: rows cut short, depths and compressions no BMP
// has, run lengths stored top row first, and run lengths past the size a byte a pixel may
// take (the 1,080-byte reproducer of 8192 × 8192, +86 MB through FFmpeg).
TEST(BmpPictureTest, PicturesTheFileDoesNotHoldAreRefused) {
  const std::string rows(16, '\x40');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"rows cut short", bmp(3, 2, 24, 0, "", rows.substr(0, 15))},
      {"a depth of 7 bits", bmp(3, 2, 7, 0, "", rows)},
      {"RLE8 of 4 bits", bmp(3, 2, 4, 1, kPalette, rows)},
      {"a JPEG inside", bmp(3, 2, 0, 4, "", rows)},
      {"run lengths top row first", bmp(3, -2, 8, 1, kPalette, std::string("\0\1", 2))},
      {"run lengths of 2049 × 2048", bmp(2049, 2048, 8, 1, kPalette, std::string("\0\1", 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(PictureDecoder::decodeData(c.bytes));
    EXPECT_FALSE(PictureDecoder::decodeNear(c.bytes, {1, 1}));
  }
  // Within the size, run lengths that end at once are a picture of palette colour 0.
  const auto empty =
      PictureDecoder::decodeData(bmp(2048, 2048, 8, 1, kPalette, std::string("\0\1", 2)));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rgbAt(2047, 0), 0xFF0000u);
}

// A large plain BMP drawn small goes row by row into its reduction, its colours kept.
TEST(BmpPictureTest, ALargeBmpReadSmallIsReducedRowByRow) {
  const int side = 1024;
  const std::string rows(static_cast<std::size_t>(side) * side * 3, '\x60');
  const auto bytes = bmp(side, side, 24, 0, "", rows);
  const auto small = PictureDecoder::decodeNear(bytes, {100, 100});
  ASSERT_TRUE(small);
  EXPECT_GE(small->width, 100);
  EXPECT_LT(small->width, 200);
  EXPECT_EQ(small->rgbAt(small->width - 1, small->height - 1), 0x606060u);
  const auto fitted = PictureDecoder::decodeData(bytes, PictureSize{100, 50});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->width, 50);
  EXPECT_EQ(fitted->height, 50);
}

}  // namespace
}  // namespace platform
