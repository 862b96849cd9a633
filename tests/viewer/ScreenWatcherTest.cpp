#include <gtest/gtest.h>

#include <memory>

#include "app/viewer/ScreenWatcher.h"
#include "app/viewer/ViewerFeed.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PngEncoder.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/media/PictureDecoder.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

using platform::Color;

namespace {

class ScreenWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    patch->setFrame({20, 100, 100, 100});
    patch->setBackgroundColor(Color::rgb(200, 0, 0));
    screen->view()->addSubview(patch);
    driver.layout();
    watcher.start();
  }
  // A turn of the main queue that does something (as an answer or a timer would).
  void work() {
    queue.async([] {});
    queue.runUntilIdle();
  }
  std::uint64_t pictures() { return feed->versions().picture; }

  platform::testing::TestHome home;
  platform::ScreenDriver driver;
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  platform::testing::ShownScreen shown{screen};
  std::shared_ptr<platform::View> patch = std::make_shared<platform::View>();
  platform::MainQueue& queue = platform::MainQueue::shared();
  std::shared_ptr<ViewerFeed> feed = std::make_shared<ViewerFeed>();
  ScreenWatcher watcher{feed, 2};
};

}  // namespace

TEST_F(ScreenWatcherTest, SendsAPictureOnlyWhenThePixelsChange) {
  work();
  ASSERT_EQ(pictures(), 1u);
  auto first = feed->picture();
  EXPECT_EQ(first.width, 750);
  EXPECT_EQ(first.png->substr(1, 3), "PNG");
  EXPECT_NE(first.dump.find("(20,100,100,100)"), std::string::npos);

  // Work that changes nothing on screen is looked at, and nothing is sent.
  queue.advance(1);
  work();
  EXPECT_EQ(pictures(), 1u);
  const auto draws = watcher.drawCount();

  patch->setBackgroundColor(Color::rgb(0, 0, 200));
  queue.advance(1);
  work();
  EXPECT_EQ(pictures(), 2u);

  // A queue with nothing to do draws nothing.
  queue.advance(1);
  queue.runUntilIdle();
  queue.runUntilIdle();
  EXPECT_EQ(watcher.drawCount(), draws + 1);
}

TEST_F(ScreenWatcherTest, ABurstOfChangesIsDrawnAtMostThirtyTimesASecond) {
  work();
  ASSERT_EQ(pictures(), 1u);
  const auto draws = watcher.drawCount();
  // Ten changes within one interval: the first look is put off to the interval's end, and the
  // picture then shows the last change.
  for (int i = 0; i < 10; ++i) {
    patch->setBackgroundColor(Color::rgb(10 * i, 0, 0));
    work();
  }
  EXPECT_EQ(watcher.drawCount(), draws);
  queue.advance(1 / ScreenWatcher::kPerSecond);
  EXPECT_EQ(watcher.drawCount(), draws + 1);
  EXPECT_EQ(pictures(), 2u);
  // A second of changes every millisecond: about 30 pictures, never more than 31.
  for (int i = 0; i < 1000; ++i) {
    patch->setBackgroundColor(Color::rgb(i % 256, i / 256, 0));
    work();
    queue.advance(0.001);
  }
  EXPECT_LE(pictures(), 2u + 31u);
  EXPECT_GE(pictures(), 2u + 25u);
}

TEST_F(ScreenWatcherTest, StoppedItNoLongerLooks) {
  work();
  watcher.stop();
  patch->setBackgroundColor(Color::rgb(0, 200, 0));
  queue.advance(1);
  work();
  EXPECT_EQ(pictures(), 1u);
}

TEST_F(ScreenWatcherTest, TimersThatChangeNothingOnScreenCostNoDrawing) {
  work();
  ASSERT_EQ(pictures(), 1u);
  const auto draws = watcher.drawCount();
  // A timer ten times a second (a microphone's level, a countdown kept off screen), which sets
  // what the screen already shows.
  int ticks = 0;
  auto timer = queue.every(0.1, [&] {
    ++ticks;
    patch->setHidden(false);
    patch->setFrame({20, 100, 100, 100});
  });
  // Stepped, so that the queue turns idle after each tick, as in the program.
  for (int i = 0; i < 100; ++i) queue.advance(0.1);
  EXPECT_GE(ticks, 99);
  EXPECT_EQ(watcher.drawCount(), draws);
  EXPECT_EQ(pictures(), 1u);
  // Once it moves something, each change is drawn.
  timer->invalidate();
  timer = queue.every(0.1, [&] { patch->setFrame({20, 100.0 + ticks++ % 2, 100, 100}); });
  for (int i = 0; i < 10; ++i) queue.advance(0.1);
  EXPECT_GE(watcher.drawCount(), draws + 9);
  EXPECT_GE(pictures(), 10u);
  timer->invalidate();
}

// A picture is read off the main queue: the screen is drawn at once without it, and drawn again
// when it is ready, so that a picture that takes long to read (a hostile avatar) holds neither
// the page nor the commands.
TEST_F(ScreenWatcherTest, APictureIsDrawnWhenItIsReadyAndHoldsNoDrawing) {
  platform::RgbaPicture green{40, 40, std::vector<std::uint8_t>(40 * 40 * 4)};
  for (std::size_t i = 0; i < green.pixels.size(); i += 4) {
    green.pixels[i + 1] = 200;
    green.pixels[i + 3] = 255;
  }
  auto avatar = std::make_shared<platform::ImageView>(
      platform::Image::fromData(*platform::PngEncoder::encode(green, 1)));
  avatar->setFrame({0, 300, 100, 100});
  screen->view()->addSubview(avatar);
  driver.layout();
  const auto colourAtAvatar = [&] {
    const auto shown = platform::PictureDecoder::decodeData(*feed->picture().png);
    return shown ? shown->rgbAt(100, 700) : 0xFFFFFFFFu;
  };

  work();
  ASSERT_EQ(pictures(), 1u);
  EXPECT_NE(colourAtAvatar(), 0x00C800u);
  queue.advance(1);
  ASSERT_TRUE(queue.runUntil([&] { return pictures() == 2u; }, 60));
  EXPECT_EQ(colourAtAvatar(), 0x00C800u);
}
