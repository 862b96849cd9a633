#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/media/PictureDecoder.h"
#include "platform/ui/Image.h"

using namespace platform;

namespace {

const std::filesystem::path kOutsidePictures =
    std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "picture";

std::string outsidePictureBytes(const std::string& name) {
  std::ifstream in(kOutsidePictures / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// The picture's bytes from its signature on (the hostile files carry a few bytes before it).
std::string fromSignature(const std::string& bytes) {
  for (const char* signature : {"GIF8", "\xFF\xD8\xFF", "P5"}) {
    const auto at = bytes.find(signature);
    if (at != std::string::npos) return bytes.substr(at);
  }
  return bytes;
}

}  // namespace

// Each crafted picture broke the decoder that trusted it (a write past a Huffman table, a read
// past the pixels, 1.4 GB for an 88-byte GIF): none is an image, and the sanitizers stay quiet.
TEST(OutsidePicturesTest, HostilePicturesAreNoImage) {
  for (const char* name : {"picture-jpeg-huffman-overflow.jpg", "picture-jpeg-dht-before-frame.jpg",
                           "picture-pgm16-overflow.pgm", "picture-gif-huge-screen.gif"}) {
    const std::string bytes = outsidePictureBytes(name);
    for (const auto& variant : {bytes, fromSignature(bytes)}) {
      EXPECT_FALSE(PictureDecoder::decodeData(variant)) << name;
      EXPECT_FALSE(Image::fromData(variant)) << name;
      EXPECT_FALSE(Image::fromData(variant, 2)) << name;
    }
  }
}

TEST(OutsidePicturesTest, APictureClaimingMoreThanTheLimitIsRefused) {
  // A GIF screen of 3845 × 35089 pixels (the limit is 8192²).
  const std::string gif = fromSignature(outsidePictureBytes("picture-gif-huge-screen.gif"));
  ASSERT_TRUE(gif.starts_with("GIF89a"));
  std::string error;
  EXPECT_FALSE(PictureDecoder::decodeData(gif, &error));
  EXPECT_FALSE(error.empty());
}

TEST(OutsidePicturesTest, EachKindOfPictureReadsWithItsSizeAndPixels) {
  struct Case {
    std::string file;
    int width;
    int height;
    std::uint32_t firstPixel;  // 0xRRGGBB
  };
  for (const auto& c : {Case{"small.png", 3, 2, 0xFF0000}, Case{"small.bmp", 2, 2, 0xFF0000},
                        Case{"small.gif", 1, 1, 0xFFFFFF}, Case{"small.jpg", 5, 4, 0}}) {
    const std::string bytes = outsidePictureBytes(c.file);
    auto decoded = PictureDecoder::decodeData(bytes);
    ASSERT_TRUE(decoded) << c.file;
    EXPECT_EQ(decoded->width, c.width) << c.file;
    EXPECT_EQ(decoded->height, c.height) << c.file;
    if (c.file != "small.jpg") {
      EXPECT_EQ(decoded->rgbAt(0, 0), c.firstPixel) << c.file;
    }
    auto image = Image::fromData(bytes, 2);
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->size().width, c.width / 2.0) << c.file;
    EXPECT_EQ(image->size().height, c.height / 2.0) << c.file;
  }
}

TEST(OutsidePicturesTest, OtherBytesAreNoImage) {
  const std::string png = outsidePictureBytes("small.png");
  for (const std::string& bytes :
       {std::string(), std::string("hello"), png.substr(0, 20), png.substr(1), std::string("BM")}) {
    EXPECT_FALSE(PictureDecoder::decodeData(bytes));
    EXPECT_FALSE(Image::fromData(bytes));
  }
  EXPECT_FALSE(Image::fromData(png, 0));
}
