// Pictures are decoded at the size they are drawn, kept in one bounded cache, and drawn as a
// quiet placeholder where there are no pixels to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/draw/StandInArt.h"
#include "platform/media/JpegPicture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageView.h"

namespace platform {
namespace {

using namespace drawtest;

class PictureDrawingTest : public ::testing::Test {
 protected:
  ~PictureDrawingTest() override { Log::setSink(nullptr); }

  std::shared_ptr<ImageView> imageView(ImagePtr image, Size size) {
    auto view = std::make_shared<ImageView>(std::move(image));
    view->setFrame({0, 0, size.width, size.height});
    view->setBackgroundColor(Color::white());
    return view;
  }

  std::string jpegOf(int width, int height) {
    const auto file = home.path() / "picture.jpg";
    testing::MediaFixtures::writeCodePicture(file, width, height, "", "", {});
    return testing::MediaFixtures::read(file);
  }

  testing::TestHome home;
  PictureCache cache;
  Renderer renderer{cache};
};

TEST_F(PictureDrawingTest, AJpegDrawnSmallIsReadReducedByTheDecoder) {
  const std::string jpeg = jpegOf(800, 600);
  auto reduced = JpegPicture::decode(jpeg, PictureSize{100, 75});
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->width, 100);
  EXPECT_EQ(reduced->height, 75);
  // Between the eighths: the next larger reduction that still covers the size.
  auto quarter = JpegPicture::decode(jpeg, PictureSize{150, 110});
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter->width, 200);

  // 50 × 37.5 points at scale 2: 100 × 75 pixels kept, not 800 × 600.
  renderer.drawView(*imageView(Image::fromData(jpeg), {50, 37.5}), 2);
  EXPECT_EQ(cache.bytes(), 100u * 75 * 4);
  EXPECT_EQ(cache.decodes(), 1u);
}

TEST_F(PictureDrawingTest, APictureDrawnAgainIsNotDecodedAgain) {
  auto view = imageView(Image::fromData(halvesPng(40, 20)), {40, 20});
  const auto first = renderer.drawView(*view, 1);
  const auto second = renderer.drawView(*view, 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.decodes(), 1u);
  EXPECT_TRUE(near(first.pixel(5, 10), kRed));
  EXPECT_TRUE(near(first.pixel(35, 10), kGreen));
}

TEST_F(PictureDrawingTest, TheCacheDropsThePictureDrawnLeastRecentlyFirst) {
  // Each picture 20 × 20 pixels: 1600 bytes. Room for three.
  cache.setLimit(3 * 1600);
  std::vector<std::shared_ptr<ImageView>> views;
  for (int i = 0; i < 4; ++i) {
    views.push_back(imageView(Image::fromData(halvesPng(20, 20)), {20, 20}));
    renderer.drawView(*views.back(), 1);
  }
  EXPECT_LE(cache.bytes(), 3u * 1600);
  EXPECT_EQ(cache.decodes(), 4u);
  renderer.drawView(*views[3], 1);  // still there
  EXPECT_EQ(cache.decodes(), 4u);
  renderer.drawView(*views[0], 1);  // dropped first: decoded again
  EXPECT_EQ(cache.decodes(), 5u);
  renderer.drawView(*views[2], 1);
  EXPECT_EQ(cache.decodes(), 5u);
}

TEST_F(PictureDrawingTest, APictureCutShortDrawsThePlaceholderAndIsLoggedOnce) {
  std::vector<std::string> warnings;
  Log::setSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning && line.find("draw:") != std::string::npos)
      warnings.push_back(line);
  });
  std::string png = halvesPng(40, 40);
  png.resize(png.size() / 2);  // the header is whole, the pixels are not
  auto image = Image::fromData(png);
  ASSERT_TRUE(image) << "the header alone is read when the image is made";
  auto view = imageView(image, {40, 40});
  const auto first = renderer.drawView(*view, 1);
  const auto second = renderer.drawView(*view, 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(cache.decodes(), 1u);
  // The placeholder: a grey border, a light inside, no red or green of the picture.
  EXPECT_TRUE(near(first.pixel(0, 20), 0xaaaaaaff, 8)) << hex(first.pixel(0, 20));
  EXPECT_TRUE(near(first.pixel(4, 4), 0xf0f0f0ff, 8)) << hex(first.pixel(4, 4));
  EXPECT_FALSE(near(first.pixel(5, 20), kRed, 80));
}

TEST_F(PictureDrawingTest, AResourceKnownBySizeOnlyIsAPlaceholderInTheTintColour) {
  auto view = imageView(std::make_shared<Image>(Size{30, 30}, 2, "course-cover"), {40, 40});
  view->setContentMode(ContentMode::Center);
  view->setTintColor(Color::rgb(255, 0, 0));
  const auto picture = renderer.drawView(*view, 1);
  EXPECT_TRUE(near(picture.pixel(5, 20), kRed, 8)) << hex(picture.pixel(5, 20));  // its border
  EXPECT_TRUE(near(picture.pixel(2, 2), kWhite)) << "outside the picture's 30 points";
  EXPECT_EQ(cache.decodes(), 0u) << "nothing to decode, nothing to log";
}

// Every picture the application ships by name and size only has its stand-in art, whose icon
// the icon font has.
TEST_F(PictureDrawingTest, EveryPictureOfTheApplicationHasItsArt) {
  std::ifstream in(Folders::resources() / "images.json");
  const auto names = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(names.is_object());
  EXPECT_GT(names.size(), 300u);
  for (const auto& item : names.items()) {
    EXPECT_TRUE(StandInArt::shared().drawable(item.key())) << item.key();
  }
  EXPECT_FALSE(StandInArt::shared().drawable("no-such-picture"));
}

// The selected course tab's icon is drawn in the theme colour, its name nowhere; the disk is
// asked for its file once.
TEST_F(PictureDrawingTest, APictureKnownBySizeOnlyIsDrawnAsItsArt) {
  auto view = imageView(Image::named("tabbar-classroom-selected"), {25, 25});
  const auto picture = renderer.drawView(*view, 2);
  int theme = 0, other = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto pixel = picture.pixel(x, y);
      if (near(pixel, 0xe94d4dff, 24)) {
        ++theme;
      } else {
        const int r = channel(pixel, 24), g = channel(pixel, 16), b = channel(pixel, 8);
        if (r < 230 && std::abs(r - g) < 12 && std::abs(g - b) < 12)
          ++other;  // grey: a box, a name
      }
    }
  }
  EXPECT_GT(theme, 50);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(cache.decodes(), 0u);
  EXPECT_GT(cache.bytes(), 0u) << "its missing file remembered";
}

// An image of nothing (no name, no pixels, no size: a transparent bar's) draws nothing.
TEST_F(PictureDrawingTest, AnImageOfNothingDrawsNothing) {
  auto view = imageView(std::make_shared<Image>(Size{0, 0}), {120, 30});
  view->setContentMode(ContentMode::ScaleToFill);
  const auto picture = renderer.drawView(*view, 1);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) ASSERT_EQ(picture.pixel(x, y), kWhite) << x << "," << y;
  }
}

// An 8192 × 8192 avatar (a comment's, from anyone) drawn 60 points wide: read reduced row by
// row, drawn, its colours those of the picture.
TEST_F(PictureDrawingTest, AnAvatarOf8192SquarePixelsIsDrawn) {
  const auto png =
      testing::MediaFixtures::read(std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" /
                                   "picture" / "picture-png-8192x8192-avatar-crashes-drawing.png");
  auto image = Image::fromData(png);
  ASSERT_TRUE(image);
  const auto picture = renderer.drawView(*imageView(image, {60, 60}), 3);
  EXPECT_EQ(cache.decodes(), 1u);
  EXPECT_GE(cache.bytes(), 180u * 180 * 4);
  EXPECT_LT(cache.bytes(), 360u * 360 * 4);
  EXPECT_FALSE(near(picture.pixel(90, 90), kWhite, 2)) << "the picture, not the background";
}

TEST_F(PictureDrawingTest, ATemplatePictureShowsItsShapeInTheTint) {
  auto view = imageView(
      Image::fromData(halvesPng(20, 20))->withRenderingMode(ImageRenderingMode::AlwaysTemplate),
      {20, 20});
  view->setTintColor(Color::rgb(0, 0, 255));
  const auto picture = renderer.drawView(*view, 1);
  EXPECT_TRUE(near(picture.pixel(5, 10), kBlue));
  EXPECT_TRUE(near(picture.pixel(15, 10), kBlue));
}

}  // namespace
}  // namespace platform
