/*
 * Checks three ways of making a pixel image: filling a colour, taking a snapshot of a view tree
 * and redrawing an image on a canvas. Expected pixels are worked out by hand and read from the raw
 * RGBA bytes, in many cases after a round trip through PNG. Changing the size of the main display
 * changes the screen scale, which shows where a result depends on it and where it does not.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "WidgetTestImages.h"
#include "foundation/YQPixelImage.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "widgets/YQImage.h"

using platform::Color;
using platform::Display;
using platform::Rect;
using platform::Size;
using Pixel = std::array<int, 4>;

namespace {

// Takes rows as packed with four bytes a pixel, so pixel (x, y) starts at (y * width + x) * 4.
// Nothing checks the range: x and y must lie inside the image.
Pixel pixelAt(const YQPixelImage& image, int x, int y) {
  const auto* p = &image.rgba()[(static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The test picture's pixel at (x, y).
Pixel source(int x, int y) { return {x % 256, y % 256, 77, 255}; }

constexpr Pixel kTransparent{0, 0, 0, 0};

// Encoded as PNG and read back, as an upload or a file would carry it.
std::shared_ptr<YQPixelImage> throughPNG(const YQPixelImage& image) {
  return YQPixelImage::fromData(image.pngData(), image.scale());
}

class YQImageTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(YQImageTest, AColourImageIsFilledAtTheScreensScale) {
  struct Case {
    Size screen;
    double scale;
  };
  for (Case c : {Case{{320, 568}, 2}, Case{{375, 667}, 2}, Case{{414, 736}, 3}}) {
    Display::main().setSize(c.screen);
    auto image = yq_imageWithColor(Color::rgb(233, 77, 77, 0.5), {10, 5.5});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), c.scale);
    EXPECT_EQ(image->width(), 10);
    // The height of 5.5 makes the rounding show: at scale 2 it is exactly 11 pixels, while at
    // scale 3 it is 16.5 and must become 17.
    EXPECT_EQ(image->pixelHeight(), static_cast<int>(std::ceil(5.5 * c.scale)));
    auto read = throughPNG(*image);
    ASSERT_TRUE(read);
    // Opposite corners, so a fill that stopped short of the rounded-up last row would be noticed.
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{image->pixelWidth() - 1, image->pixelHeight() - 1}}) {
      // An alpha of 0.5 is 127.5 of 255 and rounds to 128; the colour itself comes back at full
      // strength, not multiplied by alpha.
      EXPECT_EQ(pixelAt(*read, x, y), (Pixel{233, 77, 77, 128})) << c.scale;
    }
    EXPECT_TRUE(read->hasTransparency()) << "the canvas is not opaque";
  }
  // A zero or negative width gives a null image.
  EXPECT_FALSE(yq_imageWithColor(Color::black(), {0, 10}));
  EXPECT_FALSE(yq_imageWithColor(Color::black(), {-1, 10}));
}

TEST_F(YQImageTest, ASnapshotHasOnePixelAPointOnEveryScreen) {
  // The origin of (30, 40) must not shift the picture: pixel (0, 0) is the view's own top left
  // corner.
  auto root = std::make_shared<platform::View>(Rect{30, 40, 100, 50});
  root->setBackgroundColor(Color::rgb(255, 0, 0));
  auto box = std::make_shared<platform::View>(Rect{10, 10, 20, 20});
  box->setBackgroundColor(Color::rgb(0, 0, 255));
  root->addSubview(box);
  auto hidden = std::make_shared<platform::View>(Rect{0, 0, 100, 50});
  hidden->setBackgroundColor(Color::rgb(0, 255, 0));
  hidden->setHidden(true);
  // Added after the box and as large as the root, so it would turn both the box and the red around
  // it green if it were drawn.
  root->addSubview(hidden);
  // Half-transparent white over red.
  auto veil = std::make_shared<platform::View>(Rect{60, 0, 10, 10});
  veil->setBackgroundColor(Color::white());
  veil->setAlpha(0.5);
  root->addSubview(veil);
  // A clipping box whose child reaches beyond it, and an image view showing a colour.
  auto clipper = std::make_shared<platform::View>(Rect{80, 30, 10, 10});
  clipper->setClipsToBounds(true);
  // Unclipped, this black child would run from (80, 30) to the root's far corner and cover the
  // pixel tested at (95, 45).
  auto overflow = std::make_shared<platform::View>(Rect{0, 0, 50, 50});
  overflow->setBackgroundColor(Color::black());
  clipper->addSubview(overflow);
  root->addSubview(clipper);
  auto swatch = std::make_shared<platform::ImageView>(
      platform::Image::withColor(Color::rgb(0, 255, 0), {5, 5}));
  swatch->setFrame({0, 40, 5, 5});
  root->addSubview(swatch);

  for (Size screen : {Size{320, 568}, Size{375, 667}, Size{414, 736}}) {
    Display::main().setSize(screen);
    auto image = yq_snapshotOfView(root);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 100);
    EXPECT_EQ(image->pixelHeight(), 50);
    // Unlike the colour image, the snapshot stays at scale 1 even on the scale-3 screen, so a
    // point in the tree is the pixel with the same coordinates.
    EXPECT_EQ(image->scale(), 1);
    auto read = throughPNG(*image);
    ASSERT_TRUE(read);
    EXPECT_EQ(pixelAt(*read, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*read, 10, 10), (Pixel{0, 0, 255, 255}));
    // The box covers pixels 10 to 29 both ways, so this is its last one and (30, 30) the first
    // beyond it.
    EXPECT_EQ(pixelAt(*read, 29, 29), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*read, 30, 30), (Pixel{255, 0, 0, 255})) << "the hidden view is not drawn";
    // White at half strength over red leaves red at 255 and lifts green and blue to 127.5, rounded
    // to 128; the opaque root keeps alpha at 255.
    EXPECT_EQ(pixelAt(*read, 65, 5), (Pixel{255, 128, 128, 255}));
    EXPECT_EQ(pixelAt(*read, 85, 35), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*read, 95, 45), (Pixel{255, 0, 0, 255})) << "clipped by its box";
    EXPECT_EQ(pixelAt(*read, 2, 42), (Pixel{0, 255, 0, 255}));
  }
  EXPECT_FALSE(yq_snapshotOfView(nullptr));
}

TEST_F(YQImageTest, ASnapshotOfAScrolledViewShowsWhatIsInView) {
  auto root = std::make_shared<platform::View>(Rect{0, 0, 40, 40});
  // Bounds starting at y 20 put the content's 20 to 30 at picture rows 0 to 9. Row 15 shows
  // content y 35, where nothing is drawn and the root has no background.
  root->setBounds({0, 20, 40, 40});
  auto content = std::make_shared<platform::View>(Rect{0, 20, 40, 10});
  content->setBackgroundColor(Color::black());
  root->addSubview(content);
  auto image = yq_snapshotOfView(root);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixelAt(*image, 5, 5), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(*image, 5, 15), kTransparent);
}

TEST_F(YQImageTest, ARedrawnImageKeepsItsSizeOnACanvasOfPixelsOverScale) {
  // A PNG larger than the canvas: 720 × 1280 on a scale-2 screen is a 360 × 640 canvas.
  auto large = YQPixelImage::fromData(encodedTestPicture(400, 700));
  ASSERT_TRUE(large);
  auto image = yq_reDrawImage(large, {720, 1280});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 360);
  EXPECT_EQ(image->pixelHeight(), 640);
  EXPECT_EQ(image->scale(), 1);
  auto read = throughPNG(*image);
  // The source is larger than the canvas both ways, so it is cut off, not shrunk. At the last
  // pixel, (359, 639), red is 359 - 256 = 103 and green 639 - 512 = 127.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{123, 456}, std::pair{359, 639}}) {
    EXPECT_EQ(pixelAt(*read, x, y), source(x, y)) << x << "," << y << " is not scaled";
  }

  // A smaller one leaves the rest of the canvas transparent.
  auto small = YQPixelImage::fromData(encodedTestPicture(100, 50));
  auto padded = yq_reDrawImage(small, {720, 1280});
  // The last pixel of the 100 × 50 source; the next two lines step just past its right and bottom
  // edges.
  EXPECT_EQ(pixelAt(*padded, 99, 49), source(99, 49));
  EXPECT_EQ(pixelAt(*padded, 100, 10), kTransparent);
  EXPECT_EQ(pixelAt(*padded, 10, 50), kTransparent);

  // On a scale-3 screen the canvas is a third of the size.
  Display::main().setSize({414, 736});
  auto third = yq_reDrawImage(large, {720, 1280});
  EXPECT_EQ(third->pixelWidth(), 240);
  // 1280 / 3 is 426.67, so the canvas height becomes a whole 427.
  EXPECT_EQ(third->pixelHeight(), 427);
}

TEST_F(YQImageTest, ARedrawnImageIsDrawnAtItsSizeInPoints) {
  // A JPEG read at scale 2 is 150 × 100 points: it covers 150 × 100 canvas pixels.
  auto jpeg = YQPixelImage::fromData(encodedTestPicture(300, 200, true), 2);
  ASSERT_TRUE(jpeg);
  auto image = yq_reDrawImage(jpeg, {400, 400});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 200);
  // Only alpha is compared, as JPEG colours are not exact.
  EXPECT_EQ(pixelAt(*image, 149, 99)[3], 255);
  EXPECT_EQ(pixelAt(*image, 150, 99), kTransparent);
  EXPECT_EQ(pixelAt(*image, 149, 100), kTransparent);
  // Every second source pixel (JPEG keeps the colours within a little).
  Pixel sampled = pixelAt(*image, 40, 30);
  // Canvas pixel (40, 30) falls on source pixel (80, 60), hence red 80 and green 60.
  EXPECT_NEAR(sampled[0], 80, 6);
  EXPECT_NEAR(sampled[1], 60, 6);
  EXPECT_NEAR(sampled[2], 77, 6);

  // A missing image or a canvas with no width gives null.
  EXPECT_FALSE(yq_reDrawImage(nullptr, {100, 100}));
  EXPECT_FALSE(yq_reDrawImage(jpeg, {0, 100}));
}

}  // namespace
