/*
 * Encodes small RGBA pictures as PNG and decodes them again to compare size and colours with the
 * source. The encoder's two forms, a whole picture and a callback that fills one row at a time,
 * must also give equal output, and input it cannot encode must give an empty result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/draw/PngEncoder.h"
#include "platform/media/PictureDecoder.h"

namespace platform {
namespace {

TEST(PngEncoderTest, WritesWhatTheDecoderReadsBack) {
  RgbaPicture picture{3, 2, {}};
  for (int i = 0; i < 6; ++i) {
    // With i up to 5, i * 40 peaks at 200, so no channel wraps.
    picture.pixels.insert(picture.pixels.end(),
                          {uint8_t(i * 40), uint8_t(255 - i * 40), uint8_t(i), uint8_t(200 + i)});
  }
  auto png = PngEncoder::encode(picture, 6);
  ASSERT_TRUE(png);
  auto size = PictureDecoder::sizeOfData(*png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 3);
  EXPECT_EQ(size->height, 2);
}

// Every level writes the same pixels, whether the picture is handed whole or row by row.
TEST(PngEncoderTest, WritesThePixelsAtEveryLevelWholeOrRowByRow) {
  RgbaPicture picture{5, 3, {}};
  for (int i = 0; i < 15; ++i) {
    // At i = 14 the channels are 238, 68 and 196, still within a byte; alpha stays 255, as only
    // colours are compared below.
    picture.pixels.insert(picture.pixels.end(),
                          {uint8_t(i * 17), uint8_t(250 - i * 13), uint8_t(i * i), 255});
  }
  const auto rows = [&](int y, uint8_t* out) {
    // A row is 5 pixels of 4 bytes, so row 2 starts at byte 40.
    std::copy_n(picture.pixels.data() + y * 20, 20, out);
  };
  for (int level : {0, 1, 6, 9}) {
    const auto whole = PngEncoder::encode(picture, level);
    const auto byRows = PngEncoder::encode(5, 3, rows, level);
    ASSERT_TRUE(whole && byRows) << level;
    EXPECT_EQ(*whole, *byRows) << level;
    const auto decoded = PictureDecoder::decodeData(*whole);
    ASSERT_TRUE(decoded) << level;
    ASSERT_EQ(decoded->width, 5);
    ASSERT_EQ(decoded->height, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const uint8_t* p = picture.pixels.data() + (y * 5 + x) * 4;
        // Red is packed highest: pixel (1, 0) holds 17, 237, 1 and must read 0x11ED01.
        EXPECT_EQ(decoded->rgbAt(x, y), uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
            << "level " << level << " at " << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(PngEncoder::encode(0, 3, rows, 1));
  EXPECT_FALSE(PngEncoder::encode(5, 3, nullptr, 1));
}

TEST(PngEncoderTest, RefusesAPictureThatDoesNotHoldItsPixels) {
  EXPECT_FALSE(PngEncoder::encode(RgbaPicture{}, 6));
  // 4 × 4 pixels need 64 bytes, and only 10 are given.
  EXPECT_FALSE(PngEncoder::encode(RgbaPicture{4, 4, std::vector<uint8_t>(10)}, 6));
}

}  // namespace
}  // namespace platform
