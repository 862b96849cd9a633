#include <gtest/gtest.h>

#include "platform/draw/PngEncoder.h"
#include "platform/media/PictureDecoder.h"

namespace platform {
namespace {

TEST(PngEncoderTest, WritesWhatTheDecoderReadsBack) {
  RgbaPicture picture{3, 2, {}};
  for (int i = 0; i < 6; ++i) {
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

TEST(PngEncoderTest, RefusesAPictureThatDoesNotHoldItsPixels) {
  EXPECT_FALSE(PngEncoder::encode(RgbaPicture{}, 6));
  EXPECT_FALSE(PngEncoder::encode(RgbaPicture{4, 4, std::vector<uint8_t>(10)}, 6));
}

}  // namespace
}  // namespace platform
