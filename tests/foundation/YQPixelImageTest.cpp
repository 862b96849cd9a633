#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/YQPixelImage.h"
#include "platform/base/Folders.h"

namespace {

// The picture seeds of the fuzz targets, next to the resources of the checkout.
std::filesystem::path pictureSeed(const std::string& name) {
  return platform::Folders::resources().parent_path() / "fuzz" / "seeds" / "picture" / name;
}

std::string pictureSeedBytes(const std::string& name) {
  std::ifstream in(pictureSeed(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Pictures from outside (shared pictures, photos): a crafted file is no picture, never a crash
// or a report of the sanitizers.
TEST(YQPixelImageTest, HostilePicturesAreNoPicture) {
  for (const char* name : {"picture-jpeg-huffman-overflow.jpg", "picture-jpeg-dht-before-frame.jpg",
                           "picture-pgm16-overflow.pgm", "picture-gif-huge-screen.gif"}) {
    const std::string bytes = pictureSeedBytes(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_FALSE(YQPixelImage::fromData(bytes)) << name;
    EXPECT_FALSE(YQPixelImage::fromData(bytes.substr(5))) << name;
    EXPECT_FALSE(YQPixelImage::fromFile(pictureSeed(name))) << name;
  }
}

TEST(YQPixelImageTest, ReadsPicturesAsRGBA) {
  auto png = YQPixelImage::fromFile(pictureSeed("small.png"), 2);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixelWidth(), 3);
  EXPECT_EQ(png->pixelHeight(), 2);
  EXPECT_EQ(png->width(), 1.5);
  // Red opaque, green half transparent, blue opaque.
  const std::vector<uint8_t> firstRow = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255};
  EXPECT_EQ(std::vector<uint8_t>(png->rgba().begin(), png->rgba().begin() + 12), firstRow);
  EXPECT_TRUE(png->hasTransparency());

  auto gif = YQPixelImage::fromFile(pictureSeed("small.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->pixelWidth(), 1);
  auto bmp = YQPixelImage::fromFile(pictureSeed("small.bmp"));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->rgba()[0], 255);
  EXPECT_EQ(bmp->rgba()[2], 0);

  // What the image tools write reads back.
  auto filled = YQPixelImage::filled(40, 30, 10, 200, 30);
  auto again = YQPixelImage::fromData(filled->pngData());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rgba(), filled->rgba());
  auto jpeg = YQPixelImage::fromData(filled->jpegData(0.9));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->pixelWidth(), 40);
  EXPECT_EQ(jpeg->pixelHeight(), 30);
  EXPECT_NEAR(jpeg->rgba()[4 * 45 + 1], 200, 6);
}
