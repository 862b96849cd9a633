/*
 * Checks how YQTool makes pictures smaller: by lowering the JPEG quality until a limit in KiB is
 * met, and by redrawing them with fewer pixels. Expected data comes from jpegData() on the same
 * image, so whole encodings are compared and not just their sizes. Pixel counts depend on the
 * scale of the shared main display, which the fixture therefore resets around each test. The last
 * test runs scaling and compression one after the other on a file from disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "foundation/YQTool.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"

namespace {
// A photograph-like picture: smooth gradients with fine noise, so JPEG size follows quality.
std::shared_ptr<YQPixelImage> photo(int width, int height, double scale = 1) {
  // Four bytes for each pixel. The cast on the first factor makes the whole product std::size_t,
  // so it is not computed in int.
  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // A fixed seed gives the same picture on every run, so the encoded sizes measured against the
  // limits do not vary. The unsigned arithmetic below wraps around, which is well defined.
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top five bits give 0 to 31, so the noise runs from -16 to 15. It can push a channel
      // below 0 or above 255, which is why each one is clamped before the cast to a byte.
      const int noise = static_cast<int>(seed >> 27) - 16;
      auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
      p[2] = static_cast<uint8_t>(
          std::clamp(128 + static_cast<int>(60 * std::sin(x * 0.05)) + noise, 0, 255));
      p[3] = 255;
    }
  }
  return std::make_shared<YQPixelImage>(width, height, scale, std::move(rgba));
}
}  // namespace

class YQToolImageTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Display::main().reset(); }
  void TearDown() override { platform::Display::main().reset(); }
  platform::testing::TestHome home;
};

TEST_F(YQToolImageTest, ImageThatFitsIsEncodedAtBestQuality) {
  auto image = photo(40, 30);
  auto data = YQTool::compressWithImage(image, 200);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, image->jpegData(1.0));
  auto decoded = YQPixelImage::fromData(*data);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 40);
  EXPECT_EQ(decoded->pixelHeight(), 30);
}

TEST_F(YQToolImageTest, QualityStepsDownUntilTheDataFits) {
  auto image = photo(400, 300);
  const std::size_t best = image->jpegData(1.0).size();
  // At quality 1.0 the picture is larger than the highest limit below, so each limit forces at
  // least one step down.
  ASSERT_GT(best, 40u * 1024);
  // The answer is the first of 0.8, 0.7 … 0.0 that fits the limit.
  for (long long limitKiB : {40LL, 25LL, 15LL}) {
    auto data = YQTool::compressWithImage(image, limitKiB);
    ASSERT_TRUE(data);
    EXPECT_LE(data->size(), static_cast<std::size_t>(limitKiB * 1024)) << limitKiB;
    std::optional<int> firstFit;
    // Repeats the search independently of YQTool. Counting in whole tenths keeps rounding errors
    // from piling up, as they would if 0.1 were subtracted again and again.
    for (int tenths = 8; tenths >= 0 && !firstFit; --tenths) {
      if (image->jpegData(tenths / 10.0).size() <= static_cast<std::size_t>(limitKiB * 1024)) {
        firstFit = tenths;
      }
    }
    ASSERT_TRUE(firstFit) << limitKiB;
    EXPECT_EQ(*data, image->jpegData(*firstFit / 10.0)) << limitKiB;
  }
}

TEST_F(YQToolImageTest, SmallLimitsAimAt1KiBAndTheLastTryIsAnsweredAnyway) {
  auto image = photo(400, 300);
  // Zero and a negative limit must behave like 1: the answer is the smallest encoding tried, not
  // an empty result.
  for (long long limit : {0LL, 1LL, -5LL}) {
    auto data = YQTool::compressWithImage(image, limit);
    ASSERT_TRUE(data);
    // Nothing this size fits in 1 KiB: the quality 0 data comes back.
    EXPECT_EQ(*data, image->jpegData(0.0)) << limit;
    EXPECT_GT(data->size(), 1024u);
  }
  EXPECT_FALSE(YQTool::compressWithImage(nullptr, 100));
  EXPECT_FALSE(YQTool::compressImage(nullptr, 100));
}

TEST_F(YQToolImageTest, CompressImageScalesLargeImagesToAQuarterOfTheScreen) {
  // 375 × 667 points; an image of four times that area (750 × 1334 points).
  auto large = photo(750, 1334);
  // The picture has four times the screen's area, so each side is divided by 2 × √4 = 4: 750
  // becomes 187.5 points, which are 375 pixels at 2x.
  auto result = YQTool::compressImage(large, 10000);
  ASSERT_TRUE(result);
  // Drawn at 187.5 × 333.5 points on the screen's 2x canvas, then decoded at scale 1.
  EXPECT_EQ(result->pixelWidth(), 375);
  EXPECT_EQ(result->pixelHeight(), 667);

  // 300 × 500 is 150000, less than the screen's 375 × 667 = 250125, so this picture keeps its
  // size.
  auto small = photo(300, 500);
  auto kept = YQTool::compressImage(small, 10000);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pixelWidth(), 300);
  EXPECT_EQ(kept->pixelHeight(), 500);
}

TEST_F(YQToolImageTest, ScaleDownDrawsOpaqueAtTheScreenScale) {
  auto translucent = YQPixelImage::filled(10, 10, 255, 255, 255, 0);
  // A given size is used as it is, even when the proportions differ: 20 × 5 points at 2x are 40 ×
  // 10 pixels, while width() still answers in points.
  auto drawn = YQTool::scaleDown(translucent, YQTool::Size{20, 5});
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->pixelWidth(), 40);
  EXPECT_EQ(drawn->pixelHeight(), 10);
  EXPECT_DOUBLE_EQ(drawn->width(), 20);
  EXPECT_FALSE(drawn->hasTransparency());

  // At this screen size the canvas scale is 3, so the same 20 points become 60 pixels.
  platform::Display::main().setSize({414, 736});
  EXPECT_EQ(YQTool::scaleDown(translucent, YQTool::Size{20, 5})->pixelWidth(), 60);
}

TEST_F(YQToolImageTest, ScaleDownToAWidthKeepsProportions) {
  auto image = photo(400, 200);
  // The comparison is between pointers: for a width below 1, equal to the picture's own or above
  // it, the very same object comes back and no copy is drawn.
  EXPECT_EQ(YQTool::scaleDown(image, 0.5), image);
  EXPECT_EQ(YQTool::scaleDown(image, 400.0), image);
  EXPECT_EQ(YQTool::scaleDown(image, 800.0), image);
  auto narrowed = YQTool::scaleDown(image, 100.0);
  ASSERT_NE(narrowed, image);
  EXPECT_DOUBLE_EQ(narrowed->width(), 100);
  EXPECT_DOUBLE_EQ(narrowed->height(), 50);
}

TEST_F(YQToolImageTest, PixelImagesRoundTripThroughPNGAndJPEG) {
  // Alpha 128 tells the two formats apart: PNG keeps it exactly, while JPEG has no alpha channel
  // and reads back opaque.
  auto image = YQPixelImage::filled(8, 4, 10, 200, 30, 128);
  auto png = YQPixelImage::fromData(image->pngData());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->rgba(), image->rgba());
  auto jpeg = YQPixelImage::fromData(image->jpegData(1.0));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->pixelWidth(), 8);
  EXPECT_FALSE(jpeg->hasTransparency());
  EXPECT_FALSE(YQPixelImage::fromData("not an image"));
  EXPECT_FALSE(YQPixelImage::fromData(""));
}

TEST_F(YQToolImageTest, ARealJpegFileIsScaledAndCompressed) {
  // A camera-sized picture written to disk as a JPEG file and read back, as uploads do.
  const auto file = home.path() / "photo.jpg";
  {
    // The inner block closes the stream at its end, so all the bytes are in the file before
    // fromFile() reads it.
    std::ofstream out(file, std::ios::binary);
    out << photo(1500, 2000)->jpegData(0.95);
  }
  auto image = YQPixelImage::fromFile(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 1500);
  auto data = YQTool::compressWithImage(YQTool::compressImage(image, 50), 50);
  ASSERT_TRUE(data);
  EXPECT_LE(data->size(), 50u * 1024);
  auto back = YQPixelImage::fromData(*data);
  ASSERT_TRUE(back);
  // 1500 × 2000 is twelve times the screen's area: drawn at a quarter of the screen's area
  // (half the side, then at the screen's 2x scale).
  const double factor = 2 * std::sqrt(1500.0 * 2000.0 / (375.0 * 667.0));
  // The factor is about 6.93, so 1500 × 2000 comes out near 433 × 577 pixels. The tolerance of 1
  // covers the rounding to whole pixels.
  EXPECT_NEAR(back->pixelWidth(), 1500 / factor * 2, 1);
  EXPECT_NEAR(back->pixelHeight(), 2000 / factor * 2, 1);
  EXPECT_FALSE(YQPixelImage::fromFile(home.path() / "missing.jpg"));
}
