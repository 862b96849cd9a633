// Pictures made smaller by whole factors as their rows come, and scaling by large ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/media/BoxReduction.h"
#include "platform/media/PixelConversion.h"

namespace platform {
namespace {

DecodedImage filled(int width, int height, std::uint32_t bgra) {
  DecodedImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) image.pixels[i + c] = static_cast<std::uint8_t>(bgra >> (8 * c));
  }
  return image;
}

const std::uint8_t* pixelAt(const DecodedImage& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(BoxReductionTest, TheFactorKeepsThePictureAtLeastAsLargeAsItIsDrawn) {
  struct Case {
    PictureSize own, within;
    int factor;
  };
  for (const auto& c : std::vector<Case>{{{8192, 8192}, {180, 180}, 45},
                                         {{8192, 4096}, {180, 180}, 45},
                                         {{4096, 8192}, {200, 90}, 91},
                                         {{100, 100}, {200, 200}, 1},
                                         {{100, 100}, {99, 99}, 1},
                                         {{100, 100}, {0, 0}, 1}}) {
    const int factor = BoxReduction::factorFor(c.own, c.within);
    EXPECT_EQ(factor, c.factor) << c.own.width << "x" << c.own.height;
    if (c.within.width <= 0) continue;
    // Never smaller than the size that fits within.
    const double scale = std::min(
        {1.0, double(c.within.width) / c.own.width, double(c.within.height) / c.own.height});
    EXPECT_GE((c.own.width + factor - 1) / factor, int(c.own.width * scale));
    EXPECT_GE((c.own.height + factor - 1) / factor, int(c.own.height * scale));
  }
}

TEST(BoxReductionTest, EachPixelIsTheMeanOfItsBlockWeightedByAlpha) {
  // 5 × 3 reduced by 2 × 2: 3 × 2, the last column and row from fewer pixels.
  DecodedImage image = filled(5, 3, 0xFF0000FF);  // opaque red (B, G, R, A: 0xFF, 0, 0, 0xFF)
  // A transparent green pixel lends no colour, only transparency.
  auto* clear = &image.pixels[0];
  clear[0] = 0, clear[1] = 0xFF, clear[2] = 0, clear[3] = 0;
  const auto reduced = BoxReduction::reduce(image, 2, 2);
  ASSERT_EQ(reduced.width, 3);
  ASSERT_EQ(reduced.height, 2);
  const auto* first = pixelAt(reduced, 0, 0);
  EXPECT_EQ(first[0], 0xFF);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(first[3], 191);  // three of four opaque
  for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(reduced, x, 1)[3], 0xFF) << x;
  EXPECT_EQ(pixelAt(reduced, 2, 0)[0], 0xFF);

  // Rows that did not all come make no picture.
  BoxReduction cut({4, 4}, 2, 2);
  cut.addRow(image.pixels.data());
  EXPECT_EQ(cut.finish().width, 0);
  // Nor when only the last band is short: 6 rows by 4 are bands of 4 and 2, and the fifth row
  // alone passed for the picture's bottom.
  const DecodedImage tall = filled(2, 6, 0xFF0000FF);
  BoxReduction shortBand({2, 6}, 4, 4);
  for (int y = 0; y < 5; ++y) shortBand.addRow(tall.pixels.data() + y * tall.bytesPerRow());
  EXPECT_EQ(shortBand.finish().width, 0);
  // And not when more rows came than the picture has.
  BoxReduction tooMany({2, 6}, 4, 4);
  for (int y = 0; y < 7; ++y) tooMany.addRow(tall.pixels.data());
  EXPECT_EQ(tooMany.finish().width, 0);
}

// A block wider or taller than kMostSamples is averaged over that many of its pixels spread
// evenly (an 8192-pixel avatar summed every pixel: 968 ms in release), still each band whole.
TEST(BoxReductionTest, ALargeBlockIsTheMeanOfSamplesSpreadOverIt) {
  // 64 × 64 reduced by 64: left half black, right half white, top half opaque, bottom clear.
  DecodedImage image = filled(64, 64, 0xFFFFFFFF);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      auto* pixel = &image.pixels[(static_cast<std::size_t>(y) * 64 + x) * 4];
      if (x < 32) pixel[0] = pixel[1] = pixel[2] = 0;
      if (y >= 32) pixel[3] = 0;
    }
  }
  const auto reduced = BoxReduction::reduce(image, 64, 64);
  ASSERT_EQ(reduced.width, 1);
  ASSERT_EQ(reduced.height, 1);
  const auto* mean = pixelAt(reduced, 0, 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], 128, 1) << c;
  EXPECT_NEAR(mean[3], 128, 1);

  // 20 rows by 16: a band of 16 sampled, then a last band of 4 taken whole; all must come.
  const DecodedImage tall = filled(40, 20, 0xFF0000FF);
  BoxReduction bands({40, 20}, 16, 16);
  for (int y = 0; y < 19; ++y) bands.addRow(tall.pixels.data() + y * tall.bytesPerRow());
  BoxReduction whole = bands;
  EXPECT_EQ(bands.finish().width, 0) << "a row missing";
  whole.addRow(tall.pixels.data());
  const auto done = whole.finish();
  ASSERT_EQ(done.width, 3);
  ASSERT_EQ(done.height, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(pixelAt(done, x, y)[0], 0xFF) << x << "," << y;
      EXPECT_EQ(pixelAt(done, x, y)[3], 0xFF) << x << "," << y;
    }
  }
}

// A reader's own reduction rounds sides up (a JPEG of 5 rows read at an eighth is 1 row, at a
// quarter 2): what remains to reduce is chosen against the size the picture's own shape needs,
// so 566 × 2 (2262 × 5 read at a quarter) is not halved to 283 × 1 for 385 × 1.
TEST(BoxReductionTest, WhatRemainsIsChosenFromThePicturesOwnShape) {
  const auto needed = BoxReduction::fittedSize({2262, 5}, {385, 1});
  EXPECT_EQ(needed.width, 385);
  EXPECT_EQ(needed.height, 1);
  EXPECT_EQ(BoxReduction::factorToReach({566, 2}, needed), 1);
  EXPECT_EQ(BoxReduction::fittedSize({640, 9}, {367, 2}).width, 142);
  EXPECT_EQ(BoxReduction::factorToReach({640, 9}, {142, 2}), 4);
  EXPECT_EQ(BoxReduction::factorToReach({100, 100}, {100, 100}), 1);
}

// libswscale fed a strip of rows at a time read outside its buffers (the program ended) when it
// reduced a side by more than about 128: an 8192 × 8192 avatar drawn 60 pixels wide.
TEST(PixelConversionTest, ScalingByMoreThan128KeepsInsideTheBuffers) {
  struct Case {
    int width, height, toWidth, toHeight;
  };
  for (const auto& c : std::vector<Case>{{8192, 256, 60, 2},
                                         {256, 8192, 2, 60},
                                         {4096, 64, 30, 1},
                                         {8192, 8, 1, 1},
                                         {8192, 96, 61, 7},
                                         {300, 300, 299, 150}}) {
    const auto scaled =
        PixelConversion::scaleBGRA(filled(c.width, c.height, 0xFF204080), c.toWidth, c.toHeight);
    ASSERT_TRUE(scaled) << c.width << "x" << c.height;
    EXPECT_EQ(scaled->width, c.toWidth);
    EXPECT_EQ(scaled->height, c.toHeight);
    for (int y = 0; y < c.toHeight; ++y) {
      for (int x = 0; x < c.toWidth; ++x) {
        const auto* p = pixelAt(*scaled, x, y);
        EXPECT_NEAR(p[0], 0x80, 2);
        EXPECT_NEAR(p[1], 0x40, 2);
        EXPECT_NEAR(p[2], 0x20, 2);
      }
    }
  }
}

}  // namespace
}  // namespace platform
