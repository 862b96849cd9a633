/*
 * Drives the recorded-audio pill as a user would, with a fake service for the sound and a clock
 * that the tests move by hand. A test starts a view with startPlaying, which taps it and waits for
 * the player and its bytes, then advances the clock by exact seconds and compares the time text,
 * the fill, the button and the icon with the player. Views affect one another through a
 * notification on the shared centre, so several tests keep two of them alive. The rest covers the
 * duration texts, reuse, addresses that fail to load and the other kind of audio view.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "player/YQAudioPlayView.h"
#include "player/YQWriteRecordAudioPlayView.h"

using platform::MainQueue;
using platform::NotificationCenter;
using platform::Player;
using platform::PlayerItem;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;
using View = YQWriteRecordAudioPlayView;

namespace {

// Holds two pills with the same sound at different heights in one window, so that a tap reaches
// one of them and the other shows what a start does to its neighbours.
class YQWriteRecordAudioPlayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaFixtures::writeMp3(home.path() / "voice.mp3", 10);
    const auto audio = MediaFixtures::read(home.path() / "voice.mp3");
    service.serveFile("/a/voice.mp3", audio);
    // Both addresses serve the same bytes, so a test that changes the address changes nothing
    // else.
    service.serveFile("/a/other.mp3", audio);
    service.on("GET", "/a/missing.mp3", FakeAnswer::empty(404));
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->makeKeyAndVisible();
    // The views come last because makeView needs the service for the address and the window as
    // parent.
    first = makeView(300);
    second = makeView(360);
  }
  std::shared_ptr<View> makeView(double y) {
    auto view = View::initWithFrame({20, y, 200, 35});
    view->setAudioUrl(service.url("/a/voice.mp3"));
    // The text agrees with the ten seconds of the file. The view does its sums with this text, so
    // tests give another one, or none, to make the two differ.
    view->setDuration("00:10");
    window->addSubview(view);
    screen.layout();
    return view;
  }
  // Taps the pill away from its button and waits until the audio plays.
  void startPlaying(const std::shared_ptr<View>& view) {
    // (100, 17) is the middle of a pill of 200 by 35; the button starts further right, at 200 - 35
    // = 165.
    ASSERT_TRUE(screen.tap(view, {100, 17}));
    // A player alone is not enough: it must have a rate, and the progress interval must be set,
    // since tests read that interval straight after this helper.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      return view->avPlayer() && view->avPlayer()->rate() != 0 && view->progressInterval();
    }));
    // All its bytes in, so that the manual clock never outruns the transfer.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      const auto& item = view->avPlayerItem();
      return item->loadedDuration() >= item->duration();
    }));
  }
  // Forces a redraw and takes the first recorded drawing operation as the fill. -1 means that
  // nothing was drawn, which keeps that case apart from a fill drawn with width 0.
  double drawnFillWidth(const std::shared_ptr<View>& view) {
    view->setNeedsDisplay();
    view->displayIfNeeded();
    const auto& ops = view->drawing()->operations();
    return ops.empty() ? -1 : ops[0].rect.width();
  }

  // Members are destroyed in reverse order, so the references to the views and the window go
  // before the service, the driver and the home they were built on.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<View> first, second;
};

TEST_F(YQWriteRecordAudioPlayViewTest, DurationTextsGiveTheLengthAndTheirOwnForm) {
  struct Case {
    const char* text;
    double duration;
    const char* shown;
  };
  // The first two parts count as minutes and seconds: 12:05 is 12 * 60 + 5 = 725. Zero minutes are
  // left out of the shown text, a third part is ignored, and the digits stay as written, so 1:2:3
  // gives 62 seconds and 1'2" without padding.
  for (const auto& c :
       {Case{"12:05", 725, "12'05\""}, Case{"00:45", 45, "45\""}, Case{"05:30", 330, "05'30\""},
        Case{"0:07", 7, "07\""}, Case{"1:2:3", 62, "1'2\""}}) {
    first->setDuration(c.text);
    EXPECT_DOUBLE_EQ(first->realDuration(), c.duration) << c.text;
    EXPECT_EQ(first->dateLabel()->text(), c.shown) << c.text;
  }
  first->setDuration("45");
  // 62 is what the last row of the table above left behind, so this check depends on the order of
  // those rows.
  EXPECT_DOUBLE_EQ(first->realDuration(), 62) << "no colon: nothing changes";
  EXPECT_EQ(first->dateLabel()->text(), "1'2\"");
}

TEST_F(YQWriteRecordAudioPlayViewTest, RemainingTimeIsTakenUpToAWholeSecond) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Fractions go up, so 59.2 becomes 60 and shows as a full minute. Whole hours are dropped, which
  // is why 3600 shows 00". The same rule explains the huge values: the largest signed 64-bit
  // count, 9223372036854775807, leaves 30 minutes and 7 seconds once its whole hours are gone.
  // Negative values and NaN count as zero.
  for (const auto& c :
       {Case{59.2, "01'00\""}, Case{3600, "00\""}, Case{45, "45\""}, Case{0.3, "01\""},
        Case{0, "00\""}, Case{-3.5, "00\""}, Case{725, "12'05\""},
        // Beyond what can be counted: held to the largest count, never negative.
        Case{1e300, "30'07\""}, Case{std::numeric_limits<double>::infinity(), "30'07\""},
        Case{std::numeric_limits<double>::quiet_NaN(), "00\""}}) {
    EXPECT_EQ(View::remainingTimeText(c.seconds), c.text) << c.seconds;
  }
}

TEST_F(YQWriteRecordAudioPlayViewTest, LooksLikeAPillWithIconTimeAndButton) {
  EXPECT_EQ(first->backgroundColor()->hex(), platform::Color::rgb(0xCE, 0xEE, 0xFF).hex());
  // Half of the height of 35, which makes both ends full half circles.
  EXPECT_EQ(first->layer().cornerRadius(), 17.5);
  EXPECT_TRUE(first->clipsToBounds());
  EXPECT_EQ(first->playingView()->frame(), (platform::Rect{10, 5, 25, 25}));
  EXPECT_EQ(first->playButton()->frame(), (platform::Rect{200 - 35, 5, 25, 25}));
  EXPECT_EQ(first->dateLabel()->frame().minX(), 40);
  EXPECT_EQ(first->playingView()->animationImages().size(), 3u);
  EXPECT_EQ(first->playingView()->animationDuration(), 1.0);
  EXPECT_EQ(View::initWithFrame({})->dateLabel()->text(), "  ");
  // 0 and not -1: before any playback the fill is drawn already, just without width.
  EXPECT_EQ(drawnFillWidth(first), 0);
}

TEST_F(YQWriteRecordAudioPlayViewTest, PlaysFillsAndCountsDownThenPausesOnTheButton) {
  startPlaying(first);
  EXPECT_EQ(platform::AudioSession::shared().category(), "playback");
  EXPECT_TRUE(platform::AudioSession::shared().outputsToSpeaker());
  EXPECT_TRUE(first->playButton()->isSelected());
  EXPECT_TRUE(first->playingView()->isAnimating());
  // One tick moves the fill by half a point: 200 points in 10 seconds are 20 points a second, so
  // half a point takes 0.025 seconds.
  EXPECT_NEAR(*first->progressInterval(), 0.5 * 10 / 200, 0.001);

  screen.advance(2.5);
  // 2.5 of 10 seconds is a quarter, so 50 of the 200 points are filled. The 7.5 seconds left are
  // taken up to 8.
  EXPECT_NEAR(first->currentProgress(), 0.25, 0.01);
  EXPECT_NEAR(drawnFillWidth(first), 50, 2);
  EXPECT_EQ(first->dateLabel()->text(), "08\"");

  ASSERT_TRUE(screen.tap(first->playButton()));
  EXPECT_EQ(first->avPlayer()->rate(), 0);
  EXPECT_FALSE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
  // Kept to prove that the next tap resumes this very player instead of building a new one, which
  // would begin at the start.
  auto player = first->avPlayer();
  ASSERT_TRUE(screen.tap(first, {100, 17}));
  EXPECT_EQ(first->avPlayer(), player) << "the same player goes on";
  EXPECT_NE(player->rate(), 0);
  EXPECT_TRUE(first->playButton()->isSelected());
}

TEST_F(YQWriteRecordAudioPlayViewTest, StartingOneStopsTheOthersWhoeverPostsTheStop) {
  startPlaying(first);
  screen.advance(1);
  const double fill = first->currentProgress();
  const auto text = first->dateLabel()->text();
  // The view lets go of its player when it is stopped, so the test holds it to see that it was
  // silenced too and not merely dropped.
  auto firstPlayer = first->avPlayer();
  startPlaying(second);
  EXPECT_FALSE(first->avPlayer());
  EXPECT_EQ(firstPlayer->rate(), 0);
  EXPECT_FALSE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
  EXPECT_EQ(first->currentProgress(), fill) << "the fill and time keep their last state";
  EXPECT_EQ(first->dateLabel()->text(), text);
  EXPECT_TRUE(second->playButton()->isSelected()) << "its own post does not stop the starter";

  // The content detail going away posts it bare; the reading circle with an object.
  for (nlohmann::json info : {nlohmann::json(nullptr), nlohmann::json{{"object", "all"}}}) {
    // The post at the end of a round takes the player away, so every round starts the view anew.
    // In the first round this start is also what stops the second view.
    startPlaying(first);
    NotificationCenter::defaultCenter().post(View::kAudioShouldDownNotification, info);
    EXPECT_FALSE(first->avPlayer()) << info.dump();
    EXPECT_FALSE(second->avPlayer());
  }
}

TEST_F(YQWriteRecordAudioPlayViewTest, OnlyItsOwnEndStopsItAndGoesBackToTheStart) {
  startPlaying(first);
  screen.advance(1);
  // The end notification names its item by address. This item belongs to no view, so a view that
  // did not compare the address with its own item would stop here.
  auto elsewhere = PlayerItem::withURL(service.url("/a/other.mp3"));
  NotificationCenter::defaultCenter().post(PlayerItem::kDidPlayToEndNotification, nullptr,
                                           static_cast<const void*>(elsewhere.get()));
  EXPECT_TRUE(first->playButton()->isSelected()) << "another item's end";
  EXPECT_NE(first->avPlayer()->rate(), 0);

  // One second has passed already, so ten more carry the clock beyond the end of the file. The
  // button and icon are checked at once; position, fill and text get another tenth of a second to
  // return to the start.
  screen.advance(10);
  EXPECT_FALSE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
  screen.advance(0.1);
  EXPECT_EQ(first->avPlayer()->currentTime(), 0);
  EXPECT_EQ(first->currentProgress(), 0);
  EXPECT_EQ(first->dateLabel()->text(), "10\"");

  ASSERT_TRUE(screen.tap(first->playButton()));
  EXPECT_NE(first->avPlayer()->rate(), 0) << "plays again from the start";
}

TEST_F(YQWriteRecordAudioPlayViewTest, WithoutADurationTheFillStaysEmpty) {
  // Built by hand because makeView would set a duration. Without one there is nothing to divide
  // by, and the time left after three seconds would be -3, which shows as 00".
  auto view = View::initWithFrame({20, 400, 200, 35});
  view->setAudioUrl(service.url("/a/voice.mp3"));
  window->addSubview(view);
  screen.layout();
  startPlaying(view);
  screen.advance(3);
  EXPECT_EQ(view->currentProgress(), 0);
  EXPECT_EQ(drawnFillWidth(view), 0);
  EXPECT_EQ(view->dateLabel()->text(), "00\"") << "never below zero";

  // Longer than its duration text: the fill stops at the right edge.
  first->setDuration("00:02");
  startPlaying(first);
  screen.advance(4);
  // Four seconds against a text of two would be a fill of 2.0; it is held to 1, and the -2 seconds
  // left show as 00".
  EXPECT_EQ(first->currentProgress(), 1);
  EXPECT_EQ(first->dateLabel()->text(), "00\"");
}

TEST_F(YQWriteRecordAudioPlayViewTest, AZeroWidthViewTicksEveryTenthOfASecond) {
  auto view = View::initWithFrame({});
  view->setAudioUrl(service.url("/a/voice.mp3"));
  view->setDuration("00:10");
  // Called directly, since a view without size or window cannot be tapped.
  view->playAction();
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return view->progressInterval().has_value(); }));
  // Half a point of a width of zero gives no usable interval, so the fixed one steps in.
  EXPECT_EQ(*view->progressInterval(), View::kFallbackInterval);
}

TEST_F(YQWriteRecordAudioPlayViewTest, ReuseAndNewAddressesDropThePlayer) {
  startPlaying(first);
  auto player = first->avPlayer();
  first->setAudioUrl(service.url("/a/voice.mp3"));
  EXPECT_EQ(first->avPlayer(), player) << "the same address keeps it";
  first->setAudioUrl(service.url("/a/other.mp3"));
  EXPECT_FALSE(first->avPlayer());
  EXPECT_EQ(player->rate(), 0);
  EXPECT_TRUE(first->playButton()->isSelected()) << "the look stays as it was";
  // The button is still on from before, yet this tap has to start a new player and not pause: what
  // counts is that no player exists.
  startPlaying(first);
  EXPECT_EQ(first->avPlayerItem()->asset()->url(), service.url("/a/other.mp3"));

  screen.advance(1);
  // Goes further than a new address does: besides the player it clears the time text, the button,
  // the icon and the fill.
  first->prepareForReuse();
  EXPECT_FALSE(first->avPlayer());
  EXPECT_EQ(first->dateLabel()->text(), "");
  EXPECT_FALSE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
  EXPECT_EQ(first->currentProgress(), 0);
  EXPECT_EQ(drawnFillWidth(first), 0);

  View::initWithFrame({})->playAction();
  // The two observers are first and second. The view made in the statement above is gone once that
  // statement ends, so it must have left the centre by then.
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(View::kAudioShouldDownNotification),
            2u)
      << "without an address nothing starts (and a gone view observes nothing)";
}

TEST_F(YQWriteRecordAudioPlayViewTest, AnAddressThatCannotLoadSaysSoAndKeepsTheButtonOn) {
  first->setAudioUrl(service.url("/a/missing.mp3"));
  ASSERT_TRUE(screen.tap(first, {100, 17}));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !screen.messages().texts().empty(); }));
  // The extra second gives a repeated message time to appear; the comparison with a list of one
  // would then fail.
  screen.advance(1);
  EXPECT_EQ(screen.messages().texts(), std::vector<std::string>{View::kLoadFailedMessage});
  EXPECT_TRUE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
  EXPECT_TRUE(first->avPlayer());
}

// The player turns ready only after its item failed (the failure arrived first): the icon still
// keeps still.
TEST_F(YQWriteRecordAudioPlayViewTest, APlayerReadyAfterItsItemFailedStartsNothing) {
  platform::testing::MediaControls::setPlayerReadinessDelay(0.5);
  first->setAudioUrl(service.url("/a/missing.mp3"));
  ASSERT_TRUE(screen.tap(first, {100, 17}));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !screen.messages().texts().empty(); }));
  // Confirms the order this test is about: the message is there while the player has not turned
  // ready. If the player were ready first, the checks below would prove nothing.
  ASSERT_EQ(first->avPlayer()->status.get(), platform::Player::Status::Unknown);
  screen.advance(1);
  EXPECT_EQ(first->avPlayer()->status.get(), platform::Player::Status::ReadyToPlay);
  EXPECT_FALSE(first->playingView()->isAnimating());
  EXPECT_EQ(first->avPlayer()->rate(), 0);
}

TEST_F(YQWriteRecordAudioPlayViewTest, RecordedAndInlineAudioViewsStopEachOther) {
  // 2048 shifted left by 20 is 2 GiB counted in bytes. It is set before the inline view gets its
  // address, so the free space is the same on every run.
  platform::Device::current().setFreeDiskSpace(2048ULL << 20);
  auto inline_ = YQAudioPlayView::initWithFrame({10, 500, 355, 50});
  window->addSubview(inline_);
  inline_->setAudioUrl(service.url("/a/other.mp3"));
  screen.layout();
  // Returns the result of the wait instead of asserting inside, so that the ASSERT stands in the
  // test body and ends the test itself. The item is checked first because it may not exist yet.
  auto inlinePlaying = [&] {
    return MainQueue::shared().runUntil([&] {
      return inline_->avPlayerItem() &&
             inline_->avPlayerItem()->status.get() == PlayerItem::Status::ReadyToPlay &&
             inline_->isPlaying();
    });
  };

  inline_->playGesture();
  ASSERT_TRUE(inlinePlaying());
  startPlaying(first);
  EXPECT_FALSE(inline_->avPlayer()) << "the recorded view's start stops the inline view";
  EXPECT_TRUE(first->playButton()->isSelected());

  // The same inline view starts again after losing its player, so the stop above must leave it
  // usable.
  inline_->playGesture();
  ASSERT_TRUE(inlinePlaying());
  EXPECT_FALSE(first->avPlayer()) << "the inline view's start stops the recorded view";
  EXPECT_FALSE(first->playButton()->isSelected());
  EXPECT_FALSE(first->playingView()->isAnimating());
}

}  // namespace
