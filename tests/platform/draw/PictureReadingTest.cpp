// The pictures of a screen are read by the readers of pictures, side by side, never on the
// drawing thread one after another; all of them together within one picture's budget; and a
// program that ends does not wait for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DrawFixtures.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/driver/Screenshot.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/PictureReadBudget.h"
#include "platform/testing/Eventually.h"
#include "platform/testing/HeapPeak.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

using namespace drawtest;

using testing::eventually;

// The readers' whole budget held on a thread of its own until let go (for 30 s at most): no
// picture is read meanwhile, and every read waits its turn where it is.
class BudgetHold {
 public:
  BudgetHold()
      : thread_([this] {
          auto share = PictureReadBudget::shared().take(PictureReadBudget::kBytes);
          std::unique_lock lock(mutex_);
          held_ = true;
          changed_.notify_all();
          changed_.wait_for(lock, std::chrono::seconds(30), [this] { return letGo_; });
        }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~BudgetHold() { letGo(); }
  BudgetHold(const BudgetHold&) = delete;
  BudgetHold& operator=(const BudgetHold&) = delete;

  void letGo() {
    std::lock_guard lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool letGo_ = false;
  std::jthread thread_;  // last: it ends before what it uses
};

class PictureReadingTest : public ::testing::Test {
 protected:
  // A screen of `count` pictures of 40 × 20 points, each its own (read on its own), a row each.
  std::shared_ptr<ViewController> screenOfPictures(int count) {
    auto screen = std::make_shared<ViewController>();
    screen->view()->setBackgroundColor(Color::white());
    for (int i = 0; i < count; ++i) {
      auto view = std::make_shared<ImageView>(Image::fromData(halvesPng(40, 20)));
      view->setFrame({20, 80 + 30.0 * i, 40, 20});
      screen->view()->addSubview(view);
    }
    return screen;
  }

  // Whether the picture drawn in row `i` shows (red on its left).
  static bool shown(const RgbaPicture& screen, int i) {
    const double scale = Display::main().scale();
    return near(screen.pixel(static_cast<int>(25 * scale), static_cast<int>((90 + 30 * i) * scale)),
                kRed, 8);
  }

  testing::TestHome home;
  ScreenDriver driver;
};

// A list of large avatars drawn one after another held a screenshot, and every step of a walk,
// for about a second a picture.
TEST_F(PictureReadingTest, ThePicturesOfAScreenAreReadSideBySideNotOneAfterAnother) {
  constexpr int kPictures = 8;
  testing::ShownScreen screen{screenOfPictures(kPictures)};
  PictureCache cache;
  Renderer renderer{cache};
  std::atomic<bool> sideBySide{false};
  RgbaPicture drawn;
  {
    BudgetHold hold;
    std::jthread watcher([&] {
      sideBySide = eventually([] { return PictureReadBudget::shared().waiting() >= 2; });
      hold.letGo();
    });
    drawn = renderer.drawScreen(Display::main().scale());
  }
  EXPECT_TRUE(sideBySide) << "the pictures were read one after another";
  for (int i = 0; i < kPictures; ++i) EXPECT_TRUE(shown(drawn, i)) << i;
  EXPECT_EQ(cache.decodes(), static_cast<std::size_t>(kPictures));
}

// A screenshot taken while the program ends (a command in flight at the signal) draws what is
// read and leaves the rest: the end waited on pictures being read.
TEST_F(PictureReadingTest, AScreenshotWhileTheProgramEndsDoesNotWaitForItsPictures) {
  testing::ShownScreen screen{screenOfPictures(1)};
  const std::size_t decodedBefore = PictureCache::shared().decodes();
  BudgetHold hold;
  MainQueue::shared().stop();
  std::string error;
  auto png = Screenshot::png(error);
  hold.letGo();
  ASSERT_TRUE(png) << error;
  auto drawn = PictureDecoder::decodeData(*png);
  ASSERT_TRUE(drawn);
  const double scale = Display::main().scale();
  EXPECT_EQ(drawn->rgbAt(static_cast<int>(25 * scale), static_cast<int>(90 * scale)), 0xFFFFFFu)
      << "the picture was waited for";
  // The read goes on, and the next screenshot shows it.
  ASSERT_TRUE(eventually([&] { return PictureCache::shared().decodes() > decodedBefore; }));
  png = Screenshot::png(error);
  ASSERT_TRUE(png) << error;
  drawn = PictureDecoder::decodeData(*png);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->rgbAt(static_cast<int>(25 * scale), static_cast<int>(90 * scale)), 0xFF0000u);
}

// The viewer reads what it shows in the background: eight readers at once held eight photos'
// coefficients (634 MB for a bookshelf of ordinary photos against 92.5 MB without the viewer).
TEST_F(PictureReadingTest, PicturesReadInTheBackgroundHoldNoMoreThanOnePicturesBudget) {
  if (!testing::HeapPeak::available()) GTEST_SKIP() << "no sanitizer counts the heap here";
  // 5120 × 3840: 56 MiB of coefficients while read, more than half the budget.
  const std::string photo = testing::MediaFixtures::progressiveJpeg(5120, 3840);
  PictureCache cache(256u << 20);
  std::vector<ImagePtr> covers;
  for (int i = 0; i < 4; ++i) covers.push_back(Image::fromData(photo));
  testing::HeapPeak peak;
  for (const auto& cover : covers) {
    bool pending = false;
    EXPECT_FALSE(cache.surfaceSoon(*cover, {60, 90}, pending));
    EXPECT_TRUE(pending);
  }
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] {
        for (const auto& cover : covers) {
          if (!cache.find("data:" + std::to_string(cover->sourceId()))) return false;
        }
        return true;
      },
      300));
  EXPECT_LE(peak.rise(), static_cast<std::size_t>(PictureReadBudget::kBytes) + cache.bytes());
}

// A picture made here (a video's frame) is drawn from its pixels.
TEST_F(PictureReadingTest, APictureOfPixelsMadeHereIsDrawn) {
  DecodedImage halves{40, 20, {}};
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool left = x < 20;
      halves.pixels.insert(halves.pixels.end(),
                           {0, std::uint8_t(left ? 0 : 255), std::uint8_t(left ? 255 : 0), 255});
    }
  }
  auto view = std::make_shared<ImageView>(Image::fromPixels(halves, 2));
  view->setFrame({0, 0, 20, 10});
  {
    PictureCache cache;
    Renderer renderer{cache};
    const auto drawn = renderer.drawView(*view, 2);
    EXPECT_TRUE(near(drawn.pixel(5, 10), kRed)) << hex(drawn.pixel(5, 10));
    EXPECT_TRUE(near(drawn.pixel(35, 10), kGreen)) << hex(drawn.pixel(35, 10));
  }
  // Drawn small, it is kept small.
  view->setFrame({0, 0, 4, 2});
  PictureCache cache;
  Renderer renderer{cache};
  const auto drawn = renderer.drawView(*view, 1);
  EXPECT_EQ(cache.bytes(), 4u * 2 * 4);
  EXPECT_TRUE(near(drawn.pixel(0, 1), kRed, 8)) << hex(drawn.pixel(0, 1));
}

}  // namespace
}  // namespace platform
