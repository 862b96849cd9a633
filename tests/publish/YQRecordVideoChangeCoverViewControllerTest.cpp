#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/MainQueue.h"
#include "platform/draw/Renderer.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "publish/YQRecordVideoChangeCoverViewController.h"

using platform::AffineTransform;
using platform::ImageOrientation;
using platform::MainQueue;

namespace {

class CoverPickerTest : public ::testing::Test {
 protected:
  // Pushes the picker for `video` over a root screen, as the composer does (with its cover, if
  // it has one).
  void push(const std::filesystem::path& video, AffineTransform transform = {},
            std::shared_ptr<YQPixelImage> cover = nullptr) {
    shown = std::make_unique<platform::testing::ShownScreen>(
        std::make_shared<platform::ViewController>());
    picker = std::make_shared<YQRecordVideoChangeCoverViewController>();
    picker->videoURL = video;
    picker->videoTransform = transform;
    if (cover) picker->setCurrentCover(cover, cover->shownImage());
    picker->didSelectImage = [this](std::shared_ptr<YQPixelImage> image) {
      ++handedBack;
      chosen = std::move(image);
    };
    shown->navigation()->pushViewController(picker, false);
    driver.settle();
  }

  std::vector<std::shared_ptr<platform::View>> tiles() {
    std::vector<std::shared_ptr<platform::View>> found;
    for (const auto& view : driver.findAll({.className = "ImageView"})) {
      const auto frame = view->frame();
      if (frame.size.width == 45 && frame.size.height == 45) found.push_back(view);
    }
    return found;
  }

  std::filesystem::path video(double seconds, int width = 160, int height = 120) {
    const auto file = home.path() / "take.mp4";
    platform::testing::MediaFixtures::writeMp4(file, seconds, width, height);
    return file;
  }

  void waitForTheStrip() {
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      driver.layout();
      return tiles().size() == 7;
    }));
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::unique_ptr<platform::testing::ShownScreen> shown;
  std::shared_ptr<YQRecordVideoChangeCoverViewController> picker;
  std::shared_ptr<YQPixelImage> chosen;
  int handedBack = 0;
};

TEST_F(CoverPickerTest, TheStripHoldsSevenTilesEdgeToEdgeAndThePreviewStartsAtTheFirst) {
  push(video(7));
  waitForTheStrip();
  std::vector<double> lefts;
  for (const auto& tile : tiles()) lefts.push_back(tile->frame().origin.x);
  std::sort(lefts.begin(), lefts.end());
  EXPECT_EQ(lefts, (std::vector<double>{0, 45, 90, 135, 180, 225, 270}));
  EXPECT_DOUBLE_EQ(tiles()[0]->superview()->frame().size.width, 351);
  ASSERT_TRUE(picker->previewImage());
  EXPECT_EQ(picker->previewImage()->pixelWidth(), 160);
  EXPECT_EQ(picker->previewImage()->pixelHeight(), 120);

  ASSERT_TRUE(driver.tap("确定"));
  driver.settle();
  EXPECT_EQ(handedBack, 1);
  EXPECT_EQ(chosen, picker->previewImage());
  EXPECT_EQ(shown->navigation()->topViewController(), shown->screen());
}

// Every tile held its frame at the video's own size (33 MB a tile for a 4K video): the strip and
// the preview hold what they draw, only the previewed picture (the cover it may become) is whole.
TEST_F(CoverPickerTest, TheStripAndThePreviewHoldTheirFramesAtTheSizeTheyAreDrawn) {
  push(video(2, 960, 720));
  waitForTheStrip();
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return picker->previewShown() != nullptr; }));
  const double scale = platform::Display::main().scale();
  const double tile = std::ceil(YQRecordVideoChangeCoverViewController::kTileSide * scale);
  for (const auto& view : tiles()) {
    const auto& image = std::dynamic_pointer_cast<platform::ImageView>(view)->image();
    ASSERT_TRUE(image);
    // Covering the square tile, 4 : 3 kept.
    EXPECT_EQ(image->pixelSize().height, tile);
    EXPECT_NEAR(image->pixelSize().width, tile * 4 / 3, 1);
  }
  const double preview = std::ceil(platform::Display::main().size().width * scale);
  EXPECT_EQ(picker->previewShown()->pixelSize().width, preview);
  EXPECT_NEAR(picker->previewShown()->pixelSize().height, preview * 3 / 4, 1);
  EXPECT_EQ(picker->previewImage()->pixelWidth(), 960);
  EXPECT_EQ(picker->previewImage()->pixelHeight(), 720);
}

// The preview opened on the first frame whatever cover the composer showed, and "确定" at once
// replaced that cover with the first frame.
TEST_F(CoverPickerTest, ThePreviewOpensOnTheComposersCover) {
  const auto cover = YQPixelImage::filled(8, 6, 10, 20, 30);
  push(video(7), {}, cover);
  waitForTheStrip();
  EXPECT_EQ(picker->previewImage(), cover);
  ASSERT_TRUE(driver.tap("确定"));
  driver.settle();
  EXPECT_EQ(handedBack, 1);
  EXPECT_EQ(chosen, cover);
}

// The frames reached the views as images of a size alone, which draw nothing: the preview and
// the strip were blank, and a person chose a cover without seeing one.
TEST_F(CoverPickerTest, ThePreviewAndTheStripShowTheFrames) {
  push(video(7));
  waitForTheStrip();
  const double scale = platform::Display::main().scale();
  const auto screen = platform::Renderer().drawScreen(scale);
  // The share of a view's pixels on screen that are not the page's white.
  const auto inked = [&](const std::shared_ptr<platform::View>& view) {
    const auto frame = view->convertRectTo(view->bounds(), nullptr);
    int ink = 0, all = 0;
    for (int y = static_cast<int>(frame.minY() * scale); y < frame.maxY() * scale; ++y) {
      for (int x = static_cast<int>(frame.minX() * scale); x < frame.maxX() * scale; ++x) {
        ++all;
        ink += screen.pixel(x, y) != 0xFFFFFFFFu;
      }
    }
    return all == 0 ? 0.0 : static_cast<double>(ink) / all;
  };
  std::shared_ptr<platform::View> preview;
  for (const auto& view : driver.findAll({.className = "ImageView"})) {
    if (view->frame().size.width == platform::Display::main().size().width) preview = view;
  }
  ASSERT_TRUE(preview);
  // The frame's 4 : 3 fitted in the square preview.
  EXPECT_GT(inked(preview), 0.7);
  for (const auto& tile : tiles()) EXPECT_GT(inked(tile), 0.95);
  EXPECT_GT(inked(driver.findName("slider")), 0.9);
}

TEST_F(CoverPickerTest, TheSliderStaysWithinTheStripAndItsFrameFollows) {
  push(video(7));
  auto slider = driver.findName("slider");
  ASSERT_TRUE(slider);
  const double stripLeft = slider->frame().origin.x;

  EXPECT_TRUE(driver.pan(slider, {-30, 0}));  // left of the start: stays
  EXPECT_EQ(picker->offset(), 0);
  EXPECT_TRUE(driver.pan(slider, {100, 0}));
  EXPECT_EQ(picker->offset(), 100);
  driver.layout();
  EXPECT_DOUBLE_EQ(slider->frame().origin.x, stripLeft + 100);
  EXPECT_TRUE(driver.pan(slider, {200, 0}));  // its right edge would pass the strip's
  EXPECT_EQ(picker->offset(), 100);
  EXPECT_TRUE(driver.pan(slider, {199, 0}));  // exactly to the strip's right edge
  EXPECT_EQ(picker->offset(), 351 - 52);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return picker->previewImage() != nullptr; }));
}

TEST_F(CoverPickerTest, ConfirmingBeforeAnyFrameHandsBackNoImage) {
  push(home.path() / "no-such-video.mp4");
  driver.advance(1);
  ASSERT_TRUE(driver.tap("确定"));
  driver.settle();
  EXPECT_EQ(handedBack, 1);
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(tiles().empty());
}

TEST(CoverPickerOrientationTest, TheTransformTellsHowFramesAreTurned) {
  struct Row {
    AffineTransform transform;
    ImageOrientation orientation;
  };
  for (const Row& row : {Row{{0, 1, -1, 0, 0, 0}, ImageOrientation::Right},
                         Row{{0, -1, 1, 0, 0, 0}, ImageOrientation::Left},
                         Row{{1, 0, 0, 1, 0, 0}, ImageOrientation::Up},
                         Row{{-1, 0, 0, -1, 0, 0}, ImageOrientation::Down},
                         Row{{0.5, 0, 0, 1, 0, 0}, ImageOrientation::Up}}) {
    EXPECT_EQ(YQRecordVideoChangeCoverViewController::orientationOfTransform(row.transform),
              row.orientation);
  }
}

TEST(CoverPickerOrientationTest, APortraitFrameIsTurnedUpright) {
  // Two pixels side by side: red (left) and blue (right), stored B, G, R, A.
  platform::DecodedImage frame{2, 1, {0, 0, 255, 255, 255, 0, 0, 255}};
  auto upright =
      YQRecordVideoChangeCoverViewController::imageOfFrame(frame, ImageOrientation::Right);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 1);
  EXPECT_EQ(upright->pixelHeight(), 2);
  // A quarter turn clockwise puts the left pixel on top.
  EXPECT_EQ(upright->rgba(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(upright->scale(), platform::Display::main().scale());
  auto same = YQRecordVideoChangeCoverViewController::imageOfFrame(frame, ImageOrientation::Up);
  EXPECT_EQ(same->rgba(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(same->pixelWidth(), 2);
}

}  // namespace
