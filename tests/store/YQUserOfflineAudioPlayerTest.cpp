/*
 * Drives the offline audio bar through a real window with generated files: sliding in, playing,
 * pausing, replacing, ending, hiding and failing to load. The usual path is audioFile(), open()
 * and waitUntilLoaded(), after which the tests move time with the screen driver and read the bar's
 * views and player. Loading happens off the main thread, so results are awaited through the main
 * queue and not just by advancing the animation. A file can fail in two ways: an empty one leads
 * to an alert offering a new download, and one with unusable content leads to a short message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "store/YQUserOfflineAudioPlayer.h"

using platform::MainQueue;
using platform::MediaAsset;

TEST(YQUserOfflineAudioPlayerFormatTest, LengthTextRoundsUpAndShowsHoursFromOneHour) {
  // Rounding comes before the choice of format: 3599.5 becomes 3600 and so takes the hour form,
  // while 3599 stays "59:59". 3700 is 1 hour, 1 minute and 40 seconds. A NaN length gives "00:00"
  // instead of reaching the arithmetic.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},        {59.2, "01:00"},   {61, "01:01"},       {3599, "59:59"},
      {3599.5, "1:00:00"}, {3700, "1:01:40"}, {36000, "10:00:00"}, {std::nan(""), "00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YQUserOfflineAudioPlayer::formatStringFromSeconds(c.seconds), c.text) << c.seconds;
  }
}

class YQUserOfflineAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // playInWindow() takes no window argument, yet the bar is expected to land in this one, so it
    // is made key and visible before a test opens anything.
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    bar = YQUserOfflineAudioPlayer::make();
  }
  std::string audioFile(const std::string& name, double duration, bool playable = true) {
    auto path = (home.path() / name).string();
    if (playable) {
      // A real file of that length; a low sample rate keeps long ones small.
      platform::testing::MediaFixtures::writeWav(path, duration, 200, 1, 50);
    } else {
      // The bytes must not be empty: an empty file is treated as damaged and raises the alert,
      // while this one gets as far as being found unplayable.
      std::ofstream(path, std::ios::binary) << "ID3 audio bytes";
    }
    return path;
  }
  // Title and path are set before playInWindow(), which starts the show and the load with them.
  void open(const std::string& title, const std::string& path) {
    bar->setAudioTitle(title);
    bar->setLocalAudioURL(path);
    bar->playInWindow();
  }
  // The show animation, then the file's load on its worker thread and the item's readiness.
  void waitUntilLoaded(const std::shared_ptr<platform::PlayerItem>& previous = nullptr) {
    screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
    // A failed ASSERT returns from this helper only, and the test body goes on after it.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      // When a file is replaced, the bar may still hold the earlier item, which is already past
      // Unknown. Without the comparison with previous the wait would end at once on that old item.
      return bar->avPlayerItem() && bar->avPlayerItem() != previous &&
             bar->avPlayerItem()->status.get() != platform::PlayerItem::Status::Unknown;
    }));
    screen.settle();
  }
  bool waitFor(const std::function<bool()>& condition) {
    return MainQueue::shared().runUntil(condition);
  }
  // Messages are found as HUDs lying directly in the window, in subview order.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        out.push_back(hud->label()->text());
      }
    }
    return out;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  platform::WindowPtr window;
  std::shared_ptr<YQUserOfflineAudioPlayer> bar;
};

TEST_F(YQUserOfflineAudioPlayerTest, BarSlidesUpPlaysAndShowsTheWholeLength) {
  const auto screenBounds = platform::Display::main().bounds();
  open("Brown Bear", audioFile("bear.mp3", 100));
  EXPECT_EQ(bar->superview(), window);
  // The bar is in the window at once, but it counts as showing only when the slide has finished.
  EXPECT_FALSE(bar->isShowing());
  EXPECT_EQ(bar->frame().height(), 70);
  waitUntilLoaded();
  EXPECT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->frame().minY(), screenBounds.height() - 70);
  EXPECT_EQ(bar->frame().width(), screenBounds.width());
  EXPECT_EQ(bar->titleLabel()->text(), "Brown Bear");
  EXPECT_EQ(bar->dateLabel()->text(), "01:40");
  EXPECT_TRUE(bar->playingView()->isAnimating());
  EXPECT_EQ(bar->avPlayer()->rate(), 1);
  EXPECT_EQ(platform::AudioSession::shared().category(), "playback");
  EXPECT_TRUE(platform::AudioSession::shared().outputsToSpeaker());

  // The slider follows playing and cannot be dragged.
  EXPECT_FALSE(bar->playSlider()->isEnabled());
  screen.advance(50);
  // 50 of 100 seconds played puts the slider at 0.5. The label stays at "01:40" because it shows
  // the whole length, not the time played.
  EXPECT_NEAR(bar->playSlider()->value(), 0.5, 0.02);
  EXPECT_EQ(bar->dateLabel()->text(), "01:40");
}

TEST_F(YQUserOfflineAudioPlayerTest, TappingTheIconPausesAndPlays) {
  open("Bear", audioFile("bear.mp3", 100));
  waitUntilLoaded();
  ASSERT_TRUE(screen.tap(bar->playingView()));
  EXPECT_EQ(bar->avPlayer()->rate(), 0);
  EXPECT_FALSE(bar->playingView()->isAnimating());
  // Ten seconds pass while paused; a player that kept running would have moved off 0.
  screen.advance(10);
  EXPECT_EQ(bar->avPlayer()->currentTime(), 0);
  ASSERT_TRUE(screen.tap(bar->playingView()));
  EXPECT_EQ(bar->avPlayer()->rate(), 1);
  EXPECT_TRUE(bar->playingView()->isAnimating());
}

TEST_F(YQUserOfflineAudioPlayerTest, ASecondFileWhileShowingReplacesTheFirstInPlace) {
  open("One", audioFile("one.mp3", 100));
  waitUntilLoaded();
  screen.advance(30);
  // The frame is kept to show that the second open does not slide in again: the position is
  // compared before any animation time passes.
  const auto shownFrame = bar->frame();
  auto firstItem = bar->avPlayerItem();

  open("Two", audioFile("two.mp3", 3700));
  EXPECT_EQ(bar->frame().minY(), shownFrame.minY());
  // The first item is passed in, so that the checks below read the second file's state.
  waitUntilLoaded(firstItem);
  EXPECT_EQ(bar->titleLabel()->text(), "Two");
  EXPECT_EQ(bar->dateLabel()->text(), "1:01:40");
  // The 30 seconds played of the first file are not carried over.
  EXPECT_EQ(bar->avPlayer()->currentTime(), 0);
  EXPECT_EQ(bar->avPlayer()->rate(), 1);
}

TEST_F(YQUserOfflineAudioPlayerTest, OnlyItsOwnItemsEndStopsTheIconAndRewinds) {
  open("Bear", audioFile("bear.mp3", 20));
  waitUntilLoaded();
  screen.advance(5);
  int other = 0;
  // The end notification goes out with the address of a local int as its sender. The bar has to
  // compare the sender with its own item, or any other player's end would stop it.
  platform::NotificationCenter::defaultCenter().post(
      platform::PlayerItem::kDidPlayToEndNotification, nullptr, static_cast<const void*>(&other));
  EXPECT_TRUE(bar->playingView()->isAnimating());
  EXPECT_EQ(bar->avPlayer()->rate(), 1);

  // 5 + 16 = 21 seconds, just past the end of the 20 second file, so the item's own end has been
  // posted.
  screen.advance(16);
  EXPECT_FALSE(bar->playingView()->isAnimating());
  EXPECT_EQ(bar->avPlayer()->rate(), 0);
  EXPECT_EQ(bar->avPlayer()->currentTime(), 0);
  EXPECT_NEAR(bar->playSlider()->value(), 0, 1e-9);
}

TEST_F(YQUserOfflineAudioPlayerTest, HidingPausesAndReopeningStartsFromTheBeginning) {
  const auto path = audioFile("bear.mp3", 100);
  open("Bear", path);
  waitUntilLoaded();
  screen.advance(20);
  // The player is held here so its rate can still be read once the bar has been taken down.
  auto player = bar->avPlayer();
  bar->dismiss();
  // Hiding mirrors showing: the bar counts as showing until the slide out ends, and only then
  // leaves the window.
  EXPECT_TRUE(bar->isShowing());
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  EXPECT_FALSE(bar->isShowing());
  EXPECT_FALSE(bar->superview());
  EXPECT_EQ(player->rate(), 0);

  // Whatever item the bar still holds after hiding is passed as the previous one, so the wait
  // needs a fresh item. If it is null, the first item to load will do.
  auto item = bar->avPlayerItem();
  open("Bear", path);
  waitUntilLoaded(item);
  EXPECT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->avPlayer()->currentTime(), 0);
  EXPECT_EQ(bar->avPlayer()->rate(), 1);
}

TEST_F(YQUserOfflineAudioPlayerTest, DamagedFileOffersDownloadAgain) {
  const auto path = (home.path() / "broken.mp3").string();
  std::ofstream(path, std::ios::binary).flush();  // empty: it does not load
  std::vector<std::string> asked;
  bar->setRedownloadAction([&](const std::string& url) { asked.push_back(url); });
  open("Broken", path);
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  // The alert follows the failed load on the worker thread, so advancing the animation alone is
  // not enough to see it.
  ASSERT_TRUE(waitFor([&] { return screen.visibleAlert() != nullptr; }));
  auto alert = screen.visibleAlert();
  EXPECT_EQ(alert->title(), "音频文件损坏");
  EXPECT_EQ(alert->message(), "是否立即重新下载音频？");
  EXPECT_FALSE(bar->avPlayer());

  // Cancel leaves the bar where it is.
  ASSERT_TRUE(screen.answerAlert("取消"));
  screen.advance(1);
  EXPECT_TRUE(bar->isShowing());
  EXPECT_TRUE(asked.empty());

  // Title and path are not set again: the bar kept them after the cancel, so the same empty file
  // fails a second time and brings up a new alert.
  bar->playInWindow();
  ASSERT_TRUE(waitFor([&] { return screen.visibleAlert() != nullptr; }));
  ASSERT_TRUE(screen.answerAlert("确定"));
  screen.advance(1);
  // The action gets the local path, not a web address, and is called exactly once: the earlier
  // cancel added nothing.
  EXPECT_EQ(asked, std::vector<std::string>{path});
  EXPECT_FALSE(bar->isShowing());
  EXPECT_FALSE(bar->superview());
}

// No redownload action is set here, so accepting must cope with an empty callback and still take
// the bar down.
TEST_F(YQUserOfflineAudioPlayerTest, AcceptingWithoutAnOwnerActionOnlyHides) {
  const auto path = (home.path() / "broken.mp3").string();
  std::ofstream(path, std::ios::binary).flush();
  open("Broken", path);
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  ASSERT_TRUE(waitFor([&] { return screen.visibleAlert() != nullptr; }));
  ASSERT_TRUE(screen.answerAlert("确定"));
  screen.advance(1);
  EXPECT_FALSE(bar->isShowing());
}

TEST_F(YQUserOfflineAudioPlayerTest, UnplayableFileIsToldAndNothingPlays) {
  open("Odd", audioFile("odd.bin", 10, false));
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  ASSERT_TRUE(waitFor([&] { return !messages().empty(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"音频资源不可播放！"});
  // No player is made for an unplayable file, but the bar stays up, unlike after an accepted
  // redownload.
  EXPECT_FALSE(bar->avPlayer());
  EXPECT_TRUE(bar->isShowing());
  // Without a player the icon does nothing.
  screen.tap(bar->playingView());
  EXPECT_FALSE(bar->playingView()->isAnimating());
}
