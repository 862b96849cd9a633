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

// Each side is reduced on its own: a picture of one or two rows drawn as an avatar was capped by
// its short side, so 33,554,432 × 2 was read at nearly its full width (hundreds of megabytes).
TEST(BoxReductionTest, EachSidesFactorKeepsItAtLeastAsLargeAsItIsDrawn) {
  struct Case {
    PictureSize own, within;
    int factorX, factorY;
  };
  for (const auto& c : std::vector<Case>{{{8192, 8192}, {180, 180}, 45, 45},
                                         {{8192, 4096}, {180, 90}, 45, 45},
                                         {{33554432, 2}, {60, 60}, 559240, 2},
                                         {{67108864, 1}, {60, 60}, 1118481, 1},
                                         {{2, 33554432}, {60, 60}, 2, 559240},
                                         {{100, 100}, {200, 200}, 1, 1},
                                         {{100, 100}, {99, 99}, 1, 1},
                                         {{100, 100}, {0, 0}, 1, 1}}) {
    const auto needed = BoxReduction::fittedSize(c.own, c.within);
    const auto factors = BoxReduction::factorsToReach(c.own, needed);
    EXPECT_EQ(factors.x, c.factorX) << c.own.width << "x" << c.own.height;
    EXPECT_EQ(factors.y, c.factorY) << c.own.width << "x" << c.own.height;
    // Never smaller than the size that fits within, and less than twice it.
    const int width = (c.own.width + factors.x - 1) / factors.x;
    const int height = (c.own.height + factors.y - 1) / factors.y;
    EXPECT_GE(width, needed.width);
    EXPECT_GE(height, needed.height);
    EXPECT_LT(width, 2 * needed.width + 1);
    EXPECT_LT(height, 2 * needed.height + 1);
  }
}

// The sides a picture is read at for drawing: each drawn side, the picture's own where smaller.
TEST(BoxReductionTest, TheSidesReadAreTheDrawnSidesWithinThePicturesOwn) {
  EXPECT_EQ(BoxReduction::sidesWithin({33554432, 2}, {60, 60}).width, 60);
  EXPECT_EQ(BoxReduction::sidesWithin({33554432, 2}, {60, 60}).height, 2);
  EXPECT_EQ(BoxReduction::sidesWithin({100, 50}, {60, 60}).height, 50);
  EXPECT_EQ(BoxReduction::sidesWithin({100, 50}, {0, 60}).width, 100);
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
  EXPECT_EQ(BoxReduction::factorsToReach({566, 2}, needed).x, 1);
  EXPECT_EQ(BoxReduction::factorsToReach({566, 2}, needed).y, 2);
  EXPECT_EQ(BoxReduction::fittedSize({640, 9}, {367, 2}).width, 142);
  EXPECT_EQ(BoxReduction::factorsToReach({640, 9}, {142, 2}).x, 4);
  EXPECT_EQ(BoxReduction::factorsToReach({640, 9}, {142, 2}).y, 4);
  EXPECT_EQ(BoxReduction::factorsToReach({100, 100}, {100, 100}).x, 1);
}

// A reader that has only every step-th column and row (an interlaced picture's first passes)
// makes the picture of the same size from those alone, in rows top to bottom or pixels in any
// order alike; a last block that holds none of them is its neighbour's copy, never empty.
TEST(BoxReductionTest, FromEveryStepthPixelEachBlockIsTheMeanOfThoseInIt) {
  // 10 × 4, grey 10x + 50y, reduced by 3 from every 2nd pixel: blocks of columns 0-2, 3-5, 6-8
  // and 9 (none of the step), rows 0-2 and 3 (none).
  DecodedImage image = filled(10, 4, 0xFF000000);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      auto* pixel = &image.pixels[(static_cast<std::size_t>(y) * 10 + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(10 * x + 50 * y);
    }
  }
  const BoxReduction::Factors step{2, 2};
  const std::vector<int> want = {60, 90, 120, 120};  // (0+20+100+120)/4, (40+140)/2, ...
  const auto topDown = BoxReduction::reduce(image, 3, 3, step);
  BoxReduction anyOrder({10, 4}, 3, 3, BoxReduction::Order::Any, step);
  std::vector<std::size_t> all(anyOrder.columns().size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  for (int y = 3; y >= 0; --y) {
    if (!anyOrder.takesRow(y)) continue;
    std::vector<std::uint8_t> pixels;
    for (const int x : anyOrder.columns()) {
      const auto* pixel = pixelAt(image, x, y);
      pixels.insert(pixels.end(), pixel, pixel + 4);
    }
    anyOrder.addPixelsAt(y, all, pixels.data());
  }
  const auto inAnyOrder = anyOrder.finish();
  for (const auto* reduced : {&topDown, &inAnyOrder}) {
    ASSERT_EQ(reduced->width, 4);
    ASSERT_EQ(reduced->height, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixelAt(*reduced, x, y)[0], want[x]) << x << "," << y;
        EXPECT_EQ(pixelAt(*reduced, x, y)[3], 0xFF) << x << "," << y;
      }
    }
  }
  // The step's columns alone are asked for, and its rows alone taken.
  EXPECT_EQ(anyOrder.columns(), (std::vector<int>{0, 2, 4, 6, 8}));
  EXPECT_FALSE(anyOrder.takesRow(1));
  EXPECT_FALSE(anyOrder.takesRow(3));

  // A block of one pixel of the step is that pixel, written in place; a pixel missing is no
  // picture.
  BoxReduction inPlace({5, 5}, 2, 2, BoxReduction::Order::Any, {2, 2});
  EXPECT_EQ(inPlace.columns(), (std::vector<int>{0, 2, 4}));
  for (int y = 0; y < 4; y += 2) {
    std::vector<std::uint8_t> pixels;
    for (const int x : inPlace.columns()) {
      const auto* pixel = pixelAt(image, x, y);
      pixels.insert(pixels.end(), pixel, pixel + 4);
    }
    inPlace.addPixelsAt(y, {0, 1, 2}, pixels.data());
  }
  BoxReduction missing = inPlace;
  EXPECT_EQ(missing.finish().width, 0) << "row 4 never came";
  std::vector<std::uint8_t> last;
  for (const int x : {0, 2, 4}) last.insert(last.end(), 4, static_cast<std::uint8_t>(x));
  inPlace.addPixelsAt(4, {0, 1, 2}, last.data());
  const auto grid = inPlace.finish();
  ASSERT_EQ(grid.width, 3);
  EXPECT_EQ(pixelAt(grid, 1, 1)[0], 10 * 2 + 50 * 2);
  EXPECT_EQ(pixelAt(grid, 2, 2)[0], 4);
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
