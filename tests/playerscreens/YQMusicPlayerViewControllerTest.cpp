/*
 * Runs the music player screen the way its two callers open it, presented by a course page or
 * pushed by a book detail, against a fake service with three short sounds and one lyrics file.
 * Most tests open it with openFromCoursePage, wait with untilPlaying until an item sounds, then
 * tap controls, end the item or advance the clock, and read the screen's state and what its
 * delegate was told. Which screen counts as shown, which page opens for the shop and where
 * statistics go are process-wide hooks, set in SetUp and cleared in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/net/NetworkActivity.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiFile.h"
#include "player/YQMusicPlayerControlView.h"
#include "player/YQMusicPlayerCoverView.h"
#include "player/YQMusicPlayerLrcView.h"
#include "player/YQMusicPlayerMusicListView.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQCoursePageReporting.h"
#include "playerscreens/YQMusicPlayerViewController.h"
#include "store/YQOfflineManager.h"

namespace yq_music_player_view_controller_test {

using platform::MainQueue;
using platform::PlayerItem;
using platform::testing::FakeService;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;
using Screen = YQMusicPlayerViewController;

namespace {

// The course page as the screen sees it: its reports and, when asked, whether the course
// report is due.
class CoursePage : public YQMusicPlayerViewControllerDelegate, public YQCoursePageReporting {
 public:
  void musicPlayerViewController(Screen&, const std::shared_ptr<YQPlayerModel>& item,
                                 double seconds) override {
    reports.emplace_back(item ? item->title.value_or("") : "<none>", seconds);
  }
  void musicPlayerViewControllerShouldAutoTransform(Screen&) override { ++switches; }
  bool judgeShouldDisPlayCourseReport() override {
    // Counted apart from the answer, because the question itself is under test: it has to come
    // after every item and not just after the last.
    ++asked;
    return reportDue;
  }
  void disPlayCourseReport() override { ++shownReports; }

  // Item title and position in seconds, in the order the screen reported them.
  std::vector<std::pair<std::string, double>> reports;
  int switches = 0;
  int asked = 0;
  bool reportDue = false;
  int shownReports = 0;
};

// A delegate that is no course page (the book detail has none at all).
class PlainDelegate : public YQMusicPlayerViewControllerDelegate {
 public:
  void musicPlayerViewController(Screen&, const std::shared_ptr<YQPlayerModel>&, double) override {
    ++reports;
  }
  int reports = 0;
};

// Holds the service, the root screen standing for the course page, and the navigation controller
// of the screen opened last. Opening another screen replaces nav, so a test that needs the older
// one must keep its own reference.
class YQMusicPlayerViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    // Four seconds each, short enough to play through and clearly different from the three minutes
    // the items claim. The dot in the address is escaped because the path is matched as a pattern.
    for (const char* name : {"a", "b", "c"}) {
      const auto file = home.path() / (std::string(name) + ".mp3");
      MediaFixtures::writeMp3(file, 4);
      service.serveFile(std::string("/audio/") + name + "\\.mp3", MediaFixtures::read(file));
    }
    // Just item a has lyrics. The tag line in front counts as a line of its own later, which makes
    // four lines and not three.
    service.on("GET", "/lrc/a\\.lrc",
               platform::testing::FakeAnswer::text(
                   "[ti:Bear]\n[00:00.00]Brown bear\n[00:01.00]what do you see\n[00:02.00]I see"));
    platform::StatisticsClient::install(statistics);
    // Stands in for the shop page: it notes the address and returns an empty screen, so the player
    // has something real to push and come back from.
    YQScreenMakers::webPage() = [this](const std::optional<std::string>& url,
                                       const std::optional<std::string>&) {
      openedPages.push_back(url.value_or(""));
      return std::make_shared<platform::ViewController>();
    };
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    coursePageScreen = std::make_shared<platform::ViewController>();
    window->setRootViewController(coursePageScreen);
    window->makeKeyAndVisible();
    // The shell's rule on the course page's path: the controller presented over the root.
    YQScreenMakers::displayedScreen() = [this] {
      return coursePageScreen->presentedViewController();
    };
  }
  // The hooks capture this fixture, so they have to go before it does; one left in place would
  // reach into a destroyed object from the next test. The statistics client and the buffering
  // pause are shared as well and are put back for the same reason.
  void TearDown() override {
    YQScreenMakers::displayedScreen() = nullptr;
    YQScreenMakers::webPage() = nullptr;
    platform::StatisticsClient::install(nullptr);
    DUDurodiAudioPlayer::resetBufferingPause();
  }

  std::shared_ptr<YQPlayerModel> item(const std::string& name, bool invisible = false) {
    auto model = std::make_shared<YQPlayerModel>();
    model->content_id = "r-" + name;
    model->title = "Song " + name;
    model->type = static_cast<double>(YQPlayerModel::Audio);
    model->audio_url = service.url("/audio/" + name + ".mp3");
    model->lrc_url = service.url("/lrc/" + name + ".lrc");
    // Gives 03:00 for a, 03:01 for b and 03:02 for c. The text is wrong for a file of four seconds
    // on purpose of comparison: a label showing it has not yet taken the player's own length. It
    // works for names from a to j, where the last digit stays single.
    model->duration = "03:0" + std::to_string(name[0] - 'a');
    model->invisible = invisible;
    return model;
  }
  // Opened as the course page opens it: empty, presented in a navigation controller of its own,
  // then filled.
  std::shared_ptr<Screen> openFromCoursePage(
      Screen::Items items, int nextStep,
      std::shared_ptr<YQMusicPlayerViewControllerDelegate> delegate = nullptr) {
    auto screen = Screen::initWithPlayerItemLs({}, Screen::kSourceCoursePage);
    screen->setDelegate(delegate ? delegate : page);
    screen->setIsPresented(true);
    // Tests pass 0 to 3 where a next step can be offered and 4 where nothing follows the audio
    // step.
    screen->setNextAutoSwitchProgress(nextStep);
    screen->setBookname("Brown Bear");
    screen->setBuyUrl("https://shop.example/bear");
    nav = platform::NavigationController::make(screen);
    coursePageScreen->present(nav, true);
    // The presentation runs to its end before the list arrives, so the screen is already the shown
    // one when reloadPlayItems decides whether it may start.
    driver.advance(platform::ViewController::kTransitionDuration);
    screen->setPlayerItems(std::move(items));
    screen->reloadPlayItems();
    return screen;
  }
  // Until the item at `index` sounds, with its whole file there.
  void untilPlaying(const std::shared_ptr<Screen>& screen, long index) {
    // The index moves as soon as an item is picked, before its sound is there, so the address of
    // the player is compared too. The player is fetched anew on every pass, as it may be replaced
    // during the wait. The whole file must be cached, or a clock moved by hand could run ahead of
    // the transfer.
    const auto url = screen->playerItems()[static_cast<std::size_t>(index)]->audio_url;
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      const auto& player = screen->currentPlayer();
      return screen->currentIndex() == index && player && player->playerItemURL() == url &&
             player->avPlayerItem() &&
             player->avPlayerItem()->status.get() == PlayerItem::Status::ReadyToPlay &&
             player->isPlaying() && aa_cached(*url);
    })) << index;
    // Lets work that was queued when the sound began, such as updates of the labels, finish before
    // the test looks.
    MainQueue::shared().runUntilIdle();
  }
  static bool aa_cached(const std::string& url);
  // Takes the current item to its end without spending its four seconds, then lets the screen
  // react. It needs a live player, so untilPlaying has to come first.
  void endItem(const std::shared_ptr<Screen>& screen) {
    MediaControls::endItem(*screen->currentPlayer()->avPlayer());
    MainQueue::shared().runUntilIdle();
  }
  std::vector<std::string> messages() {
    // Pending work is settled first, since a message may still be on its way when the test asks.
    driver.settle();
    return driver.messages().texts();
  }
  // Fits the course page alone, where closing means that the root presents nothing. For a pushed
  // screen the navigation stack has to be checked instead.
  bool isClosed() { return !coursePageScreen->presentedViewController(); }

  platform::testing::TestHome home;
  FakeService service;
  platform::testing::ScreenDriver driver;
  // Created with the fixture, so the events of one test do not mix with those of another.
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<CoursePage> page = std::make_shared<CoursePage>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> coursePageScreen;
  std::shared_ptr<platform::NavigationController> nav;
  std::vector<std::string> openedPages;
};

}  // namespace

// The class sits in an unnamed namespace, whose names stay visible in the namespace around it, so
// its member can be defined out here.
bool YQMusicPlayerViewControllerTest::aa_cached(const std::string& url) {
  return aa_cacheFileExistsWithURL(url).has_value();
}

namespace {

TEST_F(YQMusicPlayerViewControllerTest, AnEmptyScreenWaitsForItsListThenStartsTheFirstItem) {
  auto screen = openFromCoursePage({}, 2);
  EXPECT_FALSE(screen->currentPlayer()) << "nothing to play yet";
  screen->setPlayerItems({item("a"), item("b")});
  EXPECT_FALSE(screen->currentPlayer()) << "a new list alone plays nothing";
  screen->reloadPlayItems();
  EXPECT_EQ(screen->title(), "Song a");
  EXPECT_EQ(screen->controlView()->dateLabel()->text(), "00:00");
  // Read before the sound is ready, so the label can show nothing but the text of the item. Once
  // it is ready the length of the player takes over, as checked below.
  EXPECT_EQ(screen->controlView()->durationLabel()->text(), "03:00") << "the item's own text";
  EXPECT_TRUE(screen->playing.get());
  EXPECT_TRUE(screen->controlView()->playButton()->isSelected());
  EXPECT_TRUE(screen->controlView()->forwardButton()->isEnabled());
  untilPlaying(screen, 0);
  EXPECT_EQ(screen->controlView()->durationLabel()->text(),
            *screen->currentPlayer()->durationFormatString());
  EXPECT_DOUBLE_EQ(screen->controlView()->dateSlider()->maximumValue(),
                   screen->currentPlayer()->duration());

  // An equal list starts over; the position advances on the clock.
  driver.advance(1.5);
  // 1.5 seconds show as 00:02, so the position is not simply cut down to whole seconds.
  EXPECT_EQ(screen->controlView()->dateLabel()->text(), "00:02");
  // The items are new objects with equal contents. With a player already running, setting the list
  // is enough to start over, and reloadPlayItems is not needed as it was for the empty screen.
  screen->setPlayerItems({item("a"), item("b")});
  EXPECT_EQ(screen->controlView()->dateLabel()->text(), "00:00");
  untilPlaying(screen, 0);
}

TEST_F(YQMusicPlayerViewControllerTest, NothingStartsWhileAnotherScreenIsShown) {
  auto shownElsewhere = std::make_shared<platform::ViewController>();
  // Replaces the rule from SetUp before the screen opens, so the very first reloadPlayItems finds
  // a different screen on display and holds back.
  YQScreenMakers::displayedScreen() = [shownElsewhere] { return shownElsewhere; };
  auto screen = openFromCoursePage({item("a")}, 2);
  EXPECT_FALSE(screen->currentPlayer());
  EXPECT_FALSE(screen->playing.get());
  // The screen itself counts as shown too (pushed, not presented).
  YQScreenMakers::displayedScreen() = [screen] { return screen; };
  // The question of which screen is shown is put again on each reload, so the list held back
  // before starts now without being set again.
  screen->reloadPlayItems();
  EXPECT_TRUE(screen->currentPlayer());
}

TEST_F(YQMusicPlayerViewControllerTest, NextAndPreviousPassOverItemsThatMustBeBought) {
  // With b locked the playable indexes are 0 and 2. Next goes 0 to 2, then past the end to 0;
  // previous at 0 stays at 0, and from 2 it steps over 1 back to 0.
  auto screen = openFromCoursePage({item("a"), item("b", true), item("c")}, 2);
  untilPlaying(screen, 0);
  struct Step {
    const char* control;
    long index;
  };
  // Previous at the first item plays it again; the list wraps forwards only.
  for (const auto& step : {Step{"next", 2}, Step{"next", 0}, Step{"previous", 0}, Step{"next", 2},
                           Step{"previous", 0}}) {
    // The names run against the direction: backwardButton moves to the next item and forwardButton
    // to the previous one. Other tests here rely on the same pairing.
    auto button = std::string(step.control) == "next" ? screen->controlView()->backwardButton()
                                                      : screen->controlView()->forwardButton();
    ASSERT_TRUE(driver.tap(button));
    EXPECT_EQ(screen->currentIndex(), step.index) << step.control;
    // Compared straight after the tap, with no wait: the player for the new item must be in place
    // as soon as the index has changed.
    EXPECT_EQ(screen->currentPlayer()->playerItemURL(),
              screen->playerItems()[static_cast<std::size_t>(step.index)]->audio_url);
  }
}

TEST_F(YQMusicPlayerViewControllerTest, OnlyTheLastItemVisibleStaysCurrentBothWays) {
  auto screen = openFromCoursePage({item("a", true), item("b", true), item("c")}, 2);
  // The start passes over locked items too, so the first to play is index 2.
  untilPlaying(screen, 2);
  ASSERT_TRUE(driver.tap(screen->controlView()->forwardButton()));
  EXPECT_EQ(screen->currentIndex(), 2);
  ASSERT_TRUE(driver.tap(screen->controlView()->backwardButton()));
  // The search for the next item goes round the list and arrives where it began; it must end there
  // instead of looping or leaving the screen without a player.
  EXPECT_EQ(screen->currentIndex(), 2);
  EXPECT_TRUE(screen->currentPlayer());
}

TEST_F(YQMusicPlayerViewControllerTest, EveryItemLockedOffersTheBookAndCancelCloses) {
  auto screen = openFromCoursePage({item("a", true), item("b", true)}, 2);
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  // The title inside the message is the one openFromCoursePage passed to setBookname.
  EXPECT_EQ(alert->message(), "很抱歉，该资源需要你购买绘本《Brown Bear》才可使用");
  EXPECT_FALSE(screen->currentPlayer());
  // Nothing can play here, so declining leaves no reason to stay and the whole screen closes. With
  // an item playing, the same answer closes the prompt alone.
  ASSERT_TRUE(driver.answerAlert("取消"));
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_TRUE(isClosed());
}

TEST_F(YQMusicPlayerViewControllerTest, TheShopPageAndTheWayBack) {
  auto screen = openFromCoursePage({item("a"), item("b", true)}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->controlView()->listButton()));
  // The list slides in, and its rows can be tapped once it has arrived. The same wait after the
  // pick lets it slide out before its window is checked.
  driver.advance(YQMusicPlayerMusicListView::kSlideDuration);
  ASSERT_TRUE(driver.tap("Song b"));
  driver.advance(YQMusicPlayerMusicListView::kSlideDuration);
  EXPECT_FALSE(screen->musicListView()->window()) << "a locked pick closes the list";
  ASSERT_TRUE(driver.visibleAlert());
  ASSERT_TRUE(driver.answerAlert("去daz购买"));
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(openedPages, std::vector<std::string>{"https://shop.example/bear"});
  // Set while the shop page covers the player. It marks the coming return, so that the screen
  // resumes what it paused; the return clears it.
  EXPECT_TRUE(screen->backwardFlag());
  ASSERT_TRUE(screen->currentPlayer()) << "only paused while the shop page shows";
  EXPECT_FALSE(screen->currentPlayer()->isPlaying());

  // Coming back has to resume the same item by itself, with no tap and no new list.
  nav->popViewController(true);
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(screen->backwardFlag());
  EXPECT_TRUE(screen->currentPlayer()->isPlaying()) << "resumed";
  EXPECT_EQ(screen->currentIndex(), 0);
}

TEST_F(YQMusicPlayerViewControllerTest, BackFromTheShopWithEverythingLockedClosesAtOnce) {
  auto screen = openFromCoursePage({item("a", true)}, 2);
  ASSERT_TRUE(driver.answerAlert("去daz购买"));
  driver.advance(platform::ViewController::kTransitionDuration);
  // Popped without animation, and the clock is not moved afterwards: the queue alone has to be
  // enough for the screen to close.
  nav->popViewController(false);
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(isClosed());
}

TEST_F(YQMusicPlayerViewControllerTest, TheTrackListShowsTheListAndPlaysAPick) {
  auto screen = openFromCoursePage({item("a"), item("b"), item("c", true)}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->controlView()->listButton()));
  driver.advance(YQMusicPlayerMusicListView::kSlideDuration);
  const auto& list = screen->musicListView();
  // The count covers the whole list, the locked item included.
  EXPECT_EQ(list->titleLabel()->text(), "全部音频（3）");
  EXPECT_EQ(list->currentIndex(), 0);
  ASSERT_TRUE(driver.tap("Song b"));
  EXPECT_EQ(screen->currentIndex(), 1);
  EXPECT_TRUE(list->window()) << "the list stays up";
  untilPlaying(screen, 1);
}

TEST_F(YQMusicPlayerViewControllerTest, LoopModeFlipsWithItsMessageAndRepeatsTheItem) {
  auto screen = openFromCoursePage({item("a"), item("b")}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->controlView()->loopButton()));
  // 1 repeats the current item and 0 goes through the list. Repeating also turns off the offer of
  // the next step, since the last item then has no end to follow on from.
  EXPECT_EQ(screen->loopType.get(), 1);
  EXPECT_TRUE(screen->controlView()->loopButton()->isSelected());
  EXPECT_EQ(messages(), std::vector<std::string>{"单曲循环"});
  EXPECT_FALSE(screen->shouldAutoTransform());

  // Ended at index 0 of two items, where the list would otherwise move on to index 1.
  endItem(screen);
  EXPECT_EQ(screen->currentIndex(), 0) << "the item repeats";
  EXPECT_TRUE(screen->currentPlayer()->isPlaying());
  ASSERT_EQ(page->reports.size(), 1U);
  // An item that ran out is reported with its full length as the position.
  EXPECT_NEAR(page->reports[0].second, screen->currentPlayer()->duration(), 1e-9);

  driver.advance(3);
  ASSERT_TRUE(driver.tap(screen->controlView()->loopButton()));
  EXPECT_EQ(screen->loopType.get(), 0);
  EXPECT_FALSE(screen->controlView()->loopButton()->isSelected());
  EXPECT_EQ(messages().back(), "列表循环");
  // Set directly and not through the button, which shows that the button follows the value and not
  // its own tap.
  screen->loopType = 1;  // by code too
  EXPECT_TRUE(screen->controlView()->loopButton()->isSelected());
}

TEST_F(YQMusicPlayerViewControllerTest, TheLastCourseItemOffersTheNextStep) {
  auto screen = openFromCoursePage({item("a"), item("b")}, 3);
  untilPlaying(screen, 0);
  endItem(screen);
  EXPECT_EQ(screen->currentIndex(), 1) << "not the last: the list goes on";
  untilPlaying(screen, 1);
  endItem(screen);
  // The dialog belongs to the screen whether it is up or not, so having a window is what tells
  // that it is showing.
  auto dialog = screen->autoSwitchDialogView();
  ASSERT_TRUE(dialog->window()) << "the dialog shows";
  // The dialog carries the step that the course page handed over when it opened the screen.
  EXPECT_EQ(dialog->switchProgress(), 3);

  // Cancelled: no more offers, back to the first item.
  dialog->cancelAction(*dialog->cancelButton());
  driver.advance(YQClassroomCourseAutoSwitchDialogView::kFadeDuration);
  EXPECT_FALSE(screen->shouldAutoTransform());
  EXPECT_EQ(screen->currentIndex(), 0);
  untilPlaying(screen, 0);
  // This is the next button, so it leads to the last item again. Ending that item shows that the
  // refusal lasts: no dialog appears, and the list goes round to the first item.
  ASSERT_TRUE(driver.tap(screen->controlView()->backwardButton()));
  untilPlaying(screen, 1);
  endItem(screen);
  EXPECT_FALSE(dialog->window());
  EXPECT_EQ(screen->currentIndex(), 0);
}

TEST_F(YQMusicPlayerViewControllerTest, TheNextStepCountsDownClosesAndTellsTheCoursePage) {
  // With a single item the first is also the last, so its end brings the offer at once, and there
  // is nowhere for next or previous to go.
  auto screen = openFromCoursePage({item("a")}, 0);
  EXPECT_FALSE(screen->controlView()->forwardButton()->isEnabled()) << "one item";
  EXPECT_FALSE(screen->controlView()->backwardButton()->isEnabled());
  untilPlaying(screen, 0);
  endItem(screen);
  ASSERT_TRUE(screen->autoSwitchDialogView()->window());
  // Long enough for the countdown and the closing together; nobody touches the dialog.
  driver.advance(5);
  EXPECT_TRUE(isClosed());
  EXPECT_EQ(page->switches, 1);
  EXPECT_FALSE(screen->currentPlayer()) << "closing drops the player";
}

TEST_F(YQMusicPlayerViewControllerTest, InTheBackgroundTheListGoesOnWithoutTheDialog) {
  auto screen = openFromCoursePage({item("a"), item("b")}, 1);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->controlView()->backwardButton()));
  untilPlaying(screen, 1);
  // Entered while the last item plays, the point where the dialog would come up in the foreground.
  platform::Application::shared().enterBackground();
  endItem(screen);
  EXPECT_FALSE(screen->autoSwitchDialogView()->window());
  EXPECT_EQ(screen->currentIndex(), 0);
  // The application object is shared by all tests, so the state is put back for those that follow.
  platform::Application::shared().enterForeground();
}

TEST_F(YQMusicPlayerViewControllerTest, WhenNothingFollowsTheCourseReportIsAskedAfterEveryItem) {
  struct Case {
    bool due;
    bool closed;
    long indexAfter;
  };
  // If no report is due, the list goes on to index 1. If one is due, the screen closes where it
  // stands, at index 0, although a second item is waiting.
  for (const auto& c : {Case{false, false, 1}, Case{true, true, 0}}) {
    // Both rounds use the same page, so the count starts over. shownReports is left alone: the
    // first round adds nothing to it, so the 1 expected in the second belongs to that round.
    // Swapping the rows would break this.
    page->asked = 0;
    page->reportDue = c.due;
    auto screen = openFromCoursePage({item("a"), item("b")}, 4);
    untilPlaying(screen, 0);
    endItem(screen);
    EXPECT_EQ(page->asked, 1) << "after the first item already";
    EXPECT_EQ(isClosed(), c.closed) << c.due;
    EXPECT_EQ(page->shownReports, c.due ? 1 : 0);
    EXPECT_EQ(screen->currentIndex(), c.indexAfter);
    // The next round presents again from the same root, so the screen has to be gone by then,
    // whether it closed itself or is dismissed here.
    if (!c.closed) {
      screen->dismiss();
    }
    driver.advance(platform::ViewController::kTransitionDuration);
  }

  // A delegate that is no course page: the screen stays where it is.
  auto plain = std::make_shared<PlainDelegate>();
  auto screen = openFromCoursePage({item("a"), item("b")}, 4, plain);
  untilPlaying(screen, 0);
  endItem(screen);
  EXPECT_EQ(plain->reports, 1);
  // Nobody can be asked about a course report, so the screen neither closes nor moves on to the
  // second item. The end of the item is still reported, as any delegate receives that.
  EXPECT_EQ(screen->currentIndex(), 0);
  EXPECT_FALSE(isClosed());
}

TEST_F(YQMusicPlayerViewControllerTest, AFailingItemShowsAMessageAndTheNextPlays) {
  auto missing = item("a");
  missing->audio_url = service.url("/audio/missing.mp3");
  auto screen = openFromCoursePage({missing, item("b")}, 2);
  // Goes straight to waiting for index 1: the failed item has to be passed over without a tap.
  untilPlaying(screen, 1);
  EXPECT_EQ(messages(), std::vector<std::string>{"资源播放失败"});
}

TEST_F(YQMusicPlayerViewControllerTest, WhenEveryItemFailsInARowTheScreenStopsOnce) {
  // A missing file, and a text page served where an MP3 belongs.
  service.on("GET", "/audio/page\\.mp3", platform::testing::FakeAnswer::text("<html>no</html>"));
  // One failing item, then two in a row that fail in different ways: the first has no file, the
  // second delivers bytes that are no sound. The end must be the same for both.
  for (const auto& paths : std::vector<std::vector<std::string>>{
           {"/audio/missing.mp3"}, {"/audio/missing.mp3", "/audio/page.mp3"}}) {
    Screen::Items items;
    for (const auto& path : paths) {
      auto bad = item("a");
      bad->title = path;
      bad->audio_url = service.url(path);
      items.push_back(bad);
    }
    items.push_back(item("c", true));  // one that must be bought is not tried
    // The service keeps its requests over both rounds and missing.mp3 is in each, so what counts
    // is the difference from the number before.
    std::map<std::string, std::size_t> before;
    for (const auto& path : paths) before[path] = service.requests("GET", path).size();
    auto screen = openFromCoursePage(items, 2);
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !screen->currentPlayer(); }))
        << paths.size();
    // Ten more seconds for a retry to show itself. The checks below then want one message for the
    // whole pass and one request for each address.
    driver.advance(10);
    EXPECT_EQ(messages(), std::vector<std::string>{"资源播放失败"}) << paths.size();
    EXPECT_FALSE(screen->playing.get());
    for (const auto& path : paths) {
      EXPECT_EQ(service.requests("GET", path).size() - before[path], 1U) << "once a pass: " << path;
    }
    // The close item is still there to leave.
    ASSERT_TRUE(driver.tap(driver.findImage("navigation-bar-close")));
    driver.advance(platform::ViewController::kTransitionDuration);
    EXPECT_TRUE(isClosed());
    // The second round expects exactly one message again, so the one from this round must not
    // remain.
    driver.messages().clear();
  }
}

TEST_F(YQMusicPlayerViewControllerTest, LyricsAreReadOffTheMainThread) {
  auto screen = openFromCoursePage({item("a")}, 2);
  // Read right after opening, before the queue has run: playback has been asked for while the
  // lyrics are still empty. They arrive later, and the lyrics view then gets the same four lines.
  EXPECT_TRUE(screen->lrcSource().empty()) << "the start does not wait for the lyrics";
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return screen->lrcSource().size() == 4; }));
  EXPECT_EQ(screen->lrcView()->lrcSource().size(), 4U);
}

TEST_F(YQMusicPlayerViewControllerTest, PausesAreReportedWithThePosition) {
  auto screen = openFromCoursePage({item("a")}, 2);
  untilPlaying(screen, 0);
  driver.advance(1.5);
  ASSERT_TRUE(driver.tap(screen->controlView()->playButton()));
  EXPECT_FALSE(screen->playing.get());
  EXPECT_FALSE(screen->controlView()->playButton()->isSelected());
  ASSERT_EQ(page->reports.size(), 1U);
  EXPECT_EQ(page->reports[0].first, "Song a");
  // The position is reported every 0.2 seconds, so after 1.5 the last mark reached is 1.4. The
  // 0.11 accepts that one as well as the exact 1.5.
  EXPECT_NEAR(page->reports[0].second, 1.4, 0.11);
  ASSERT_TRUE(driver.tap(screen->controlView()->playButton()));
  EXPECT_TRUE(screen->playing.get());
}

TEST_F(YQMusicPlayerViewControllerTest, TheOfflineButtonAddsTheItemOnce) {
  auto screen = openFromCoursePage({item("a")}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->offlineButton()));
  EXPECT_EQ(messages(), std::vector<std::string>{"已加入离线列表！"});
  // Clears the way for the second tap, which has to find the item in the list already and leave
  // the count at 1.
  driver.advance(3);  // the message goes
  ASSERT_TRUE(driver.tap(screen->offlineButton()));
  EXPECT_EQ(YQOfflineManager::manager().allObjects().size(), 1U);
}

TEST_F(YQMusicPlayerViewControllerTest, ClosingDismissesOrPops) {
  auto presented = openFromCoursePage({item("a")}, 2);
  untilPlaying(presented, 0);
  // Held by the test because closing makes the screen drop it; what matters is that its inner
  // player is gone as well, so no sound goes on.
  const auto player = presented->currentPlayer();
  ASSERT_TRUE(driver.tap(driver.findImage("navigation-bar-close")));
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_TRUE(isClosed());
  EXPECT_FALSE(player->avPlayer()) << "cancelled";
  EXPECT_EQ(presented->backItem()->image()->name(), "navigation-bar-close");

  // The book detail pushes it.
  auto pushed = Screen::initWithPlayerItemLs({item("b")}, Screen::kSourceBookDetail);
  auto bookNav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window->setRootViewController(bookNav);
  bookNav->pushViewController(pushed, true);
  driver.advance(platform::ViewController::kTransitionDuration);
  // The rule from SetUp looks at what the old root presents, which is nothing here. Without a new
  // rule this screen would never count as shown, and reloadPlayItems would start nothing.
  YQScreenMakers::displayedScreen() = [bookNav] { return bookNav->visibleViewController(); };
  pushed->reloadPlayItems();
  untilPlaying(pushed, 0);
  EXPECT_EQ(pushed->backItem()->image()->name(), "navigation-bar-back-2");
  ASSERT_TRUE(driver.tap(driver.findImage("navigation-bar-back-2")));
  driver.advance(platform::ViewController::kTransitionDuration);
  // Popped and not dismissed: just the root of the navigation controller is left.
  EXPECT_EQ(bookNav->viewControllers().size(), 1U);
  EXPECT_FALSE(pushed->currentPlayer());
}

TEST_F(YQMusicPlayerViewControllerTest, TheLockScreenControlsTheSoundUntilTheScreenCloses) {
  auto screen = openFromCoursePage({item("a")}, 2);
  untilPlaying(screen, 0);
  driver.advance(1);
  auto& app = platform::Application::shared();
  // The background is entered twice, so handlers added on each entry would make a target count of
  // 2.
  app.enterBackground();
  app.enterForeground();
  app.enterBackground();
  auto& commands = platform::RemoteCommandCenter::shared();
  EXPECT_EQ(commands.pauseCommand().targetCount(), 1U) << "added once";
  EXPECT_EQ(commands.playCommand().targetCount(), 1U);
  const auto& info = platform::NowPlayingInfoCenter::shared().nowPlayingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "Song a");
  EXPECT_NEAR(info->playbackDuration, screen->currentPlayer()->duration(), 1e-9);
  // The position may be one report of 0.2 seconds behind; 0.01 more allows for rounding.
  EXPECT_NEAR(info->elapsedPlaybackTime, 1, 0.21);

  // Sent while the application is in the background, as a real lock screen would do it.
  EXPECT_EQ(MediaControls::invokeLockScreenCommand(MediaControls::LockScreenCommand::Pause),
            platform::RemoteCommand::Status::Success);
  EXPECT_FALSE(screen->currentPlayer()->isPlaying());
  MediaControls::invokeLockScreenCommand(MediaControls::LockScreenCommand::Play);
  EXPECT_TRUE(screen->currentPlayer()->isPlaying());
  app.enterForeground();

  screen->dismiss();
  driver.advance(platform::ViewController::kTransitionDuration);
  // The command centre outlives the screen, so a handler left there would go on calling a player
  // that has been closed.
  EXPECT_EQ(commands.pauseCommand().targetCount(), 0U) << "the handlers go with the screen";
  EXPECT_EQ(commands.playCommand().targetCount(), 0U);
  EXPECT_FALSE(platform::NowPlayingInfoCenter::shared().nowPlayingInfo());
}

TEST_F(YQMusicPlayerViewControllerTest, TheBarIsSeeThroughAndThePageIsReported) {
  auto screen = openFromCoursePage({item("a")}, 2);
  // Kept in a variable because it is looked at again after the screen has closed, to see that its
  // background image was taken away.
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->barTint(), platform::Color::white());
  EXPECT_TRUE(bar->isTranslucent());
  ASSERT_TRUE(bar->backgroundImage());
  EXPECT_EQ(platform::Application::shared().statusBarStyle(),
            platform::StatusBarStyle::LightContent);
  // The recording client stores events as plain text, begin or end followed by the page name, so a
  // search of the list is enough and other events do not disturb it.
  EXPECT_NE(
      std::find(statistics->events().begin(), statistics->events().end(), "begin course.audios"),
      statistics->events().end());
  screen->dismiss();
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_NE(
      std::find(statistics->events().begin(), statistics->events().end(), "end course.audios"),
      statistics->events().end());
  EXPECT_FALSE(bar->backgroundImage());
  EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::Default);
}

TEST_F(YQMusicPlayerViewControllerTest, LyricsFollowTheSoundFourTenthsOfASecondLate) {
  auto screen = openFromCoursePage({item("a")}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return screen->lrcSource().size() == 4; }));
  // Lines at 0 (the tag line), 0, 1 and 2 s: the first whose time is later than S - 0.4.
  struct Case {
    double advance;
    long index;
  };
  double at = 0;
  // Looked at between the 0.4 s marks: a position report comes every 0.2 s.
  for (const auto& c : {Case{0.2, 0}, Case{1.0, 2}, Case{0.4, 3}}) {
    driver.advance(c.advance);
    at += c.advance;
    EXPECT_EQ(screen->lrcView()->lastIndex(), c.index) << at;
  }

  // The lyrics button swaps the cover for the lyrics.
  ASSERT_TRUE(driver.tap(screen->lrcButton()));
  // The lyrics show as soon as the button is tapped, while the cover is hidden once the fade is
  // over. On the way back the lyrics stay until the fade ends, so both directions wait before the
  // last checks.
  EXPECT_FALSE(screen->lrcView()->isHidden());
  EXPECT_TRUE(screen->offlineButton()->isHidden());
  EXPECT_TRUE(screen->lrcButton()->isSelected());
  driver.advance(Screen::kLrcFade);
  EXPECT_TRUE(screen->coverView()->isHidden());
  ASSERT_TRUE(driver.tap(screen->lrcButton()));
  driver.advance(Screen::kLrcFade);
  EXPECT_TRUE(screen->lrcView()->isHidden());
  EXPECT_FALSE(screen->coverView()->isHidden());
  EXPECT_FALSE(screen->showLrcView());
}

TEST_F(YQMusicPlayerViewControllerTest, AScrubSeeksOneAtATimeAndAMissedOneLeavesNoMark) {
  auto screen = openFromCoursePage({item("a")}, 2);
  const auto& slider = screen->controlView()->dateSlider();
  // Before the item is ready no seek starts, and nothing stays marked.
  slider->setValue(1);
  // If this failed attempt left the screen believing that a seek was running, the scrubs below
  // would be ignored.
  slider->sendActions(platform::ControlEventValueChanged);
  untilPlaying(screen, 0);

  // Touching the slider pauses the sound, so the position stands still and the seek results can be
  // compared exactly.
  slider->sendActions(platform::ControlEventTouchDown);
  EXPECT_FALSE(screen->playing.get());
  slider->setValue(2);
  slider->sendActions(platform::ControlEventValueChanged);
  slider->setValue(3);
  slider->sendActions(platform::ControlEventValueChanged);  // ignored: a seek runs
  MainQueue::shared().runUntilIdle();
  // 2 and not 3: the second value came while the first seek was running and was dropped, not
  // queued.
  EXPECT_DOUBLE_EQ(screen->currentPlayer()->avPlayer()->currentTime(), 2);
  slider->setValue(1);
  slider->sendActions(platform::ControlEventValueChanged);
  MainQueue::shared().runUntilIdle();
  // Accepted, since the queue has run and the earlier seek is finished.
  EXPECT_DOUBLE_EQ(screen->currentPlayer()->avPlayer()->currentTime(), 1);
  // Letting go ends the scrub and takes up playback again.
  slider->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_TRUE(screen->playing.get());
  EXPECT_TRUE(screen->currentPlayer()->isPlaying());
}

}  // namespace

namespace {

TEST_F(YQMusicPlayerViewControllerTest, ALockedPickOffersTheBookWhileTheItemPlaysOn) {
  auto screen = openFromCoursePage({item("a"), item("b", true)}, 2);
  untilPlaying(screen, 0);
  ASSERT_TRUE(driver.tap(screen->controlView()->listButton()));
  driver.advance(YQMusicPlayerMusicListView::kSlideDuration);
  ASSERT_TRUE(driver.tap("Song b"));
  driver.advance(YQMusicPlayerMusicListView::kSlideDuration);
  // The same answer closes the whole screen when every item is locked. Here item a is playing, so
  // the screen has to stay and the sound must go on.
  ASSERT_TRUE(driver.answerAlert("取消"));
  driver.advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(isClosed()) << "only the prompt closes";
  ASSERT_TRUE(screen->currentPlayer());
  EXPECT_TRUE(screen->currentPlayer()->isPlaying());
  EXPECT_EQ(screen->currentIndex(), 0);
}

}  // namespace

namespace {

TEST_F(YQMusicPlayerViewControllerTest, CoverButtonsAndControlsStackDownTheScreen) {
  auto screen = openFromCoursePage({item("a")}, 2);
  // Frames are set by a layout pass, so one is forced before any of them is read.
  driver.layout();
  const auto bounds = platform::Display::main().bounds();
  const auto cover = screen->coverView()->frame();
  EXPECT_DOUBLE_EQ(cover.minY(), screen->topLayoutGuideLength());
  EXPECT_DOUBLE_EQ(cover.width(), bounds.width());
  EXPECT_GT(cover.height(), 0);
  // The lyrics take exactly the place of the cover, so that the lyrics button can swap one for the
  // other without moving anything else.
  EXPECT_EQ(screen->lrcView()->frame(), cover);
  const auto lrc = screen->lrcButton()->frame();
  EXPECT_DOUBLE_EQ(lrc.minY(), cover.maxY());
  EXPECT_DOUBLE_EQ(lrc.maxX(), bounds.width() - 12);
  const auto offline = screen->offlineButton()->frame();
  EXPECT_DOUBLE_EQ(offline.maxX(), lrc.minX() - 39);
  EXPECT_DOUBLE_EQ(offline.maxY(), lrc.maxY());
  const auto controls = screen->controlView()->frame();
  EXPECT_DOUBLE_EQ(controls.minY(), offline.maxY() + 20);
  // The controls take the height that is left, from 20 points below the buttons down to the bottom
  // guide.
  EXPECT_DOUBLE_EQ(controls.maxY(), bounds.height() - screen->bottomLayoutGuideLength());
  // The negative depth draws the background behind the other views, whatever the order in which
  // they were added.
  EXPECT_EQ(screen->backgroundView()->layer().zPosition(), -100);
  EXPECT_EQ(screen->backgroundView()->frame().width(), bounds.width());
}

}  // namespace

}  // namespace yq_music_player_view_controller_test
