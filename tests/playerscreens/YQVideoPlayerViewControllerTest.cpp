/*
 * Drives the videos screen through simulated taps, alerts, network status and playback, and checks
 * what it shows, plays and reports. A fixture opens the screen along two paths, presented by a
 * course page or pushed by a book detail, and serves one short clip for the addresses its items
 * use. The course page records the delegate calls it gets as ordered text entries, which the tests
 * compare with the expected sequence. Animations and playback advance through the screen driver
 * and the main queue, so a check has to come after the matching settle or wait.
 */
#include <gtest/gtest.h>

#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "coursesteps/YQCourseSteps.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "player/YQVideoPlayerItemCell.h"
#include "playerscreens/YQCoursePageReporting.h"
#include "playerscreens/YQVideoPlayerViewController.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

namespace yq_video_player_view_controller_test {

using platform::MainQueue;
using platform::ReachabilityMonitor;
using platform::testing::FakeService;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;
using Screen = YQVideoPlayerViewController;
using Status = platform::ReachabilityMonitor::Status;

namespace {

// The course page as the videos screen sees it: its delegate and its report operations.
class CoursePage : public platform::ViewController,
                   public YQVideoPlayerViewControllerDelegate,
                   public YQCoursePageReporting {
 public:
  // The title goes into the entry so a test can tell which item started; an item without a title
  // leaves just the prefix.
  void videoPlayerViewControllerBeginPlayItme(Screen&,
                                              const std::shared_ptr<YQPlayerModel>& item) override {
    events.push_back("begin " + item->title.value_or(""));
  }
  // The position is kept apart from the text, so events can be compared exactly and seconds with a
  // tolerance.
  void videoPlayerViewControllerPausePlayItme(Screen&, const std::shared_ptr<YQPlayerModel>& item,
                                              double seconds) override {
    events.push_back("pause " + item->title.value_or(""));
    pauses.push_back(seconds);
  }
  void videoPlayerViewControllerShouldAutoTransform(Screen&) override {
    events.push_back("switch");
  }
  // The question is recorded before it is answered, so a test can tell "asked and refused" from
  // "not asked": the first leaves "judge" behind, the second nothing.
  bool judgeShouldDisPlayCourseReport() override {
    events.push_back("judge");
    return reportDue;
  }
  void disPlayCourseReport() override { events.push_back("report"); }

  std::vector<std::string> events;
  // Runs in step with the "pause" entries of events, one number for each, so a test that clears
  // one before an end also clears the other.
  std::vector<double> pauses;
  // Read at the moment of asking, so a test may set it at any time before the item ends.
  bool reportDue = false;
};

// The book detail: a delegate that is no course page.
class BookDetail : public platform::ViewController, public YQVideoPlayerViewControllerDelegate {};

// GoogleTest builds a new fixture for each test, but the device, statistics client, reachability
// monitor and screen makers are shared by the whole process. SetUp therefore puts them in a known
// state, and TearDown undoes the hooks and the monitor.
class YQVideoPlayerViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2048 shifted by 20 is 2 GiB. The ULL suffix matters, since the result, 2^31, does not fit a
    // 32-bit int.
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    platform::StatisticsClient::install(statistics);
    ReachabilityMonitor::shared().resetForTesting();
    // Mobile data is the starting point, so items open in their lowest definition; a test that
    // wants the best one switches to Wi-Fi before it opens the screen.
    ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWWAN);
    ReachabilityMonitor::shared().startMonitoring();
    // The clip lasts two seconds, which the pause check at the end of an item relies on. It has to
    // be written before the service reads it below.
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    // One clip answers every path under /v/, so items and definitions differ by address alone and
    // the tests compare addresses, not content.
    service.serveFile("/v/.*", MediaFixtures::read(home.path() / "clip.mp4"),
                      FakeService::FileOptions().withType("video/mp4"));
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    // Asks the driver at each call, so the answer follows whatever is presented or pushed later.
    YQScreenMakers::displayedScreen() = [this] { return screen.visibleScreen(); };
    // Notes the requested address and loads nothing. The title "web" is how a test recognises that
    // this page came to the front.
    YQScreenMakers::webPage() = [this](const std::optional<std::string>& url,
                                       const std::optional<std::string>&) {
      opened.push_back(url.value_or(""));
      auto web = std::make_shared<platform::ViewController>();
      web->setTitle("web");
      return web;
    };
  }
  // Both hooks capture the fixture, which is destroyed right after this, so leaving them installed
  // would let a later call reach a dead object.
  void TearDown() override {
    YQScreenMakers::displayedScreen() = nullptr;
    YQScreenMakers::webPage() = nullptr;
    ReachabilityMonitor::shared().resetForTesting();
  }

  // Fills the f10 and f30 addresses and leaves f0 and f20 unset. For "A" that means /v/A-10.mp4
  // off Wi-Fi and /v/A-30.mp4 on it. A locked item is one whose invisible flag is set, and it
  // still has its addresses.
  std::shared_ptr<YQPlayerModel> item(const std::string& title, bool locked = false) {
    auto model = std::make_shared<YQPlayerModel>();
    model->title = title;
    model->content_id = "c-" + title;
    model->type = YQPlayerModel::Video;
    model->invisible = locked;
    model->video_url_f10 = service.url("/v/" + title + "-10.mp4");
    model->video_url_f30 = service.url("/v/" + title + "-30.mp4");
    return model;
  }
  // As the course page opens it: empty, presented in a navigation controller of its own, the
  // list arriving later.
  std::shared_ptr<Screen> openFromCoursePage(Screen::Items items, int nextStep) {
    auto opened = Screen::initWithPlayerItemLs({}, Screen::kFromCoursePage);
    opened->setIsPresented(true);
    opened->setDelegate(page);
    // The step is set before the list arrives, because it decides what happens when an item ends.
    opened->setNextAutoSwitchProgress(nextStep);
    opened->setBookname("Brown Bear");
    page->present(platform::NavigationController::make(opened), true);
    settle();
    // The reload comes after the setter, as it is what picks the starting item from the new list.
    opened->setPlayerItems(std::move(items));
    opened->reloadPlayItems();
    settle();
    return opened;
  }
  // As the book detail opens it: pushed with the book's videos.
  std::shared_ptr<Screen> openFromBook(Screen::Items items, std::optional<int> nextStep = {}) {
    auto book = std::make_shared<BookDetail>();
    // The new root takes the course page out of the window, so openFromCoursePage can't be used
    // later in the same test.
    window->setRootViewController(platform::NavigationController::make(book));
    settle();
    auto opened = Screen::initWithPlayerItemLs(std::move(items), Screen::kFromBookDetail);
    opened->setDelegate(book);
    // Without a value the screen keeps its own default step, which behaves differently from
    // kNothing when a single video ends.
    if (nextStep) opened->setNextAutoSwitchProgress(*nextStep);
    book->navigationController()->pushViewController(opened, false);
    settle();
    // The fixture holds the book, so the screen's delegate outlives this call.
    bookDetail = book;
    return opened;
  }
  // Gives an empty string when there is no player, no current video or no address, so callers can
  // compare without checking for null.
  std::string playingURL(const std::shared_ptr<Screen>& s) {
    auto player = s->videoPlayer();
    return player && player->currentVideo() ? player->currentVideo()->sourceURL.value_or("") : "";
  }
  // Player and item must both be ready before an end is simulated. The pointers are fetched again
  // on each pass, since they may still be null when the wait begins.
  bool untilReady(const std::shared_ptr<Screen>& s) {
    return MainQueue::shared().runUntil([&] {
      auto p = s->videoPlayer();
      return p && p->player() && p->playerItem() &&
             p->player()->status.get() == platform::Player::Status::ReadyToPlay &&
             p->playerItem()->status.get() == platform::PlayerItem::Status::ReadyToPlay;
    });
  }
  // Null when the table has no cell for the row or the cell is of another type.
  std::shared_ptr<YQVideoPlayerItemCell> row(const std::shared_ptr<Screen>& s, int index) {
    return std::dynamic_pointer_cast<YQVideoPlayerItemCell>(
        s->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(index, 0)));
  }
  // Looks at the view's window, so the same check serves a dismissed screen and a popped one.
  bool closed(const std::shared_ptr<Screen>& s) { return !s->view()->window(); }
  // Past the presentations' and fades' animations.
  void settle() { screen.advance(0.5); }

  // Members are built in this order and destroyed in reverse, so the test home exists before the
  // driver and the service and outlives them.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<CoursePage> page = std::make_shared<CoursePage>();
  std::shared_ptr<BookDetail> bookDetail;
  std::vector<std::string> opened;
};

TEST_F(YQVideoPlayerViewControllerTest, StartsFromTheFirstPlayableItemOnceTheListArrives) {
  auto s = Screen::initWithPlayerItemLs({}, Screen::kFromCoursePage);
  s->setIsPresented(true);
  s->setDelegate(page);
  auto nav = platform::NavigationController::make(s);
  // On this path the shell reports the navigation controller as the shown screen.
  YQScreenMakers::displayedScreen() = [nav] { return nav; };
  page->present(nav, true);
  settle();
  EXPECT_FALSE(s->videoPlayer()) << "an empty list plays nothing";
  EXPECT_TRUE(s->tableView()->isHidden());
  EXPECT_EQ(*s->backButton()->image()->name(), "navigation-bar-close");
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(platform::Application::shared().statusBarStyle(),
            platform::StatusBarStyle::LightContent);
  EXPECT_EQ(statistics->events().back(), "begin course.videos");

  s->setPlayerItems({item("A", true), item("B", true), item("C")});
  s->reloadPlayItems();
  settle();
  // A and B are locked, so the start skips indexes 0 and 1 and lands on C.
  EXPECT_EQ(s->currentIndex(), 2);
  EXPECT_EQ(s->titleLabel()->text(), "C");
  EXPECT_EQ(playingURL(s), service.url("/v/C-10.mp4")) << "off Wi-Fi the lowest definition";
  EXPECT_FALSE(s->tableView()->isHidden());
  ASSERT_EQ(s->tableView()->numberOfRowsInSection(0), 3);
  for (int i = 0; i < 3; ++i) {
    auto cell = row(s, i);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->lockedView()->isHidden(), i == 2) << i;
    EXPECT_EQ(cell->model()->isPlaying(), i == 2) << i;
    EXPECT_EQ(cell->numLabel()->text(), "0" + std::to_string(i + 1));
  }
  auto player = s->videoPlayer();
  ASSERT_EQ(player->albums().size(), 3u);
  // The player's list keeps the locked items, so its index matches the table's: C is 2 in both,
  // not 0 as it would be among playable items alone.
  EXPECT_TRUE(player->albums()[0]->locked);
  EXPECT_FALSE(player->albums()[2]->locked);
  EXPECT_EQ(player->currentAlbumIndex(), 2);
  EXPECT_TRUE(player->isHideCloseButton());
  EXPECT_EQ(player->view()->frame(), s->coverView()->frame());
  EXPECT_TRUE(screen.find({.text = "全部视频(3)"})) << "the list's header counts the items";
}

TEST_F(YQVideoPlayerViewControllerTest, DefinitionsGoLowestFirstWithAnMp4Fallback) {
  // An unset address and an empty one are both left out. f0 counts only when none of the others
  // gives a source: "all three" has an f0 that does not appear.
  struct Case {
    const char* name;
    std::optional<std::string> f0, f10, f20, f30;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"all three", "o.mp4", "a", "b", "c", {"标清", "高清", "超清"}},
      {"only f20", std::nullopt, std::nullopt, "b", std::nullopt, {"高清"}},
      {"f0 mp4", "http://h/o.mp4?x=1", std::nullopt, std::nullopt, std::nullopt, {"原始"}},
      {"f0 other", "http://h/o.m3u8", std::nullopt, std::nullopt, std::nullopt, {}},
      {"empty f10", std::nullopt, "", std::nullopt, "c", {"超清"}},
  };
  for (const auto& c : cases) {
    YQPlayerModel model;
    model.video_url_f0 = c.f0;
    model.video_url_f10 = c.f10;
    model.video_url_f20 = c.f20;
    model.video_url_f30 = c.f30;
    const auto sources = Screen::sourcesOfItem(model);
    std::vector<std::string> labels;
    for (const auto& source : sources) labels.push_back(source.type.value_or(""));
    EXPECT_EQ(labels, c.labels) << c.name;
    // Holds just for the fallback row, whose address must come through unchanged, query included.
    if (labels == std::vector<std::string>{"原始"}) {
      EXPECT_EQ(sources[0].typeLevel, 1);
      EXPECT_EQ(sources[0].sourceURL, c.f0);
    }
  }
}

TEST_F(YQVideoPlayerViewControllerTest,
       OnWifiTheBestDefinitionPlaysAndASourcelessItemShowsItsTitle) {
  ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWiFi);
  auto bare = item("Bare");
  // Without f10 and f30 just the .flv address in f0 remains, and the fallback refuses it, so the
  // item ends up with no sources.
  bare->video_url_f10.reset();
  bare->video_url_f30.reset();
  bare->video_url_f0 = "http://127.0.0.1:1/v/bare.flv";
  auto s = openFromCoursePage({item("A"), bare}, YQCourseSteps::kAudios);
  EXPECT_EQ(playingURL(s), service.url("/v/A-30.mp4"));
  ASSERT_TRUE(screen.tap(row(s, 1)));
  EXPECT_EQ(s->titleLabel()->text(), "Bare");
  EXPECT_EQ(s->currentIndex(), 1);
  EXPECT_TRUE(s->videoPlayer()->sources().empty()) << "nothing to play, no message";
  EXPECT_TRUE(screen.messages().texts().empty());
}

TEST_F(YQVideoPlayerViewControllerTest, ALockedRowOffersTheShopAndComingBackStartsAgain) {
  auto s = openFromCoursePage({item("A"), item("B", true), item("C")}, YQCourseSteps::kAudios);
  s->setBuyUrl("https://shop.example/book/1");
  ASSERT_TRUE(screen.tap(row(s, 2)));
  EXPECT_EQ(s->currentIndex(), 2);
  // The screen and the player each keep a current index, and a tap on a row has to move both.
  EXPECT_EQ(s->videoPlayer()->currentAlbumIndex(), 2) << "the player's own list marks it";

  ASSERT_TRUE(screen.tap(row(s, 1)));
  auto alert = screen.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "很抱歉，该资源需要你购买绘本《Brown Bear》才可使用");
  ASSERT_TRUE(screen.answerAlert("取消"));
  settle();
  EXPECT_FALSE(closed(s)) << "a chosen locked item's prompt never closes";
  EXPECT_EQ(s->currentIndex(), 2);

  // The first refusal left C playing, so the same locked row can be tapped again to try the other
  // answer.
  ASSERT_TRUE(screen.tap(row(s, 1)));
  ASSERT_TRUE(screen.answerAlert("去daz购买"));
  settle();
  EXPECT_EQ(opened, std::vector<std::string>{"https://shop.example/book/1"});
  EXPECT_TRUE(s->backwardFlag());
  EXPECT_EQ(screen.visibleScreen()->title(), "web");
  ASSERT_TRUE(s->videoPlayer());
  EXPECT_TRUE(s->videoPlayer()->player()) << "paused, not cancelled, under the shop page";
  EXPECT_FALSE(s->videoPlayer()->isPlaying.get());

  ASSERT_TRUE(screen.goBack());
  settle();
  EXPECT_FALSE(s->backwardFlag());
  // C at index 2 was playing before the shop opened, so a return to 0 shows a restart rather than
  // a resume.
  EXPECT_EQ(s->currentIndex(), 0) << "starts again from the first playable item";
  EXPECT_EQ(s->titleLabel()->text(), "A");
}

TEST_F(YQVideoPlayerViewControllerTest, NothingPlayableOffersTheShopAndRefusingCloses) {
  for (const char* answer : {"取消", "去daz购买"}) {
    page->events.clear();
    // No shop address is set here, unlike in the test above, so the buying answer has nowhere to
    // lead and closes the screen as well.
    auto s = openFromCoursePage({item("A", true), item("B", true)}, YQCourseSteps::kAudios);
    EXPECT_FALSE(s->videoPlayer());
    ASSERT_TRUE(screen.visibleAlert()) << answer;
    ASSERT_TRUE(screen.answerAlert(answer));
    settle();
    EXPECT_TRUE(closed(s)) << answer << ": without a shop address both answers close";
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(YQVideoPlayerViewControllerTest, TheEndOfAnItemFollowsTheStepRules) {
  enum class Opener { CoursePage, Book };
  // One row is one end of an item. Ending index 2 shows how the step matters: with kPractice the
  // dialog appears and C stays current, with kNothing and no report due play wraps round to A. The
  // page is asked about a report just in the kNothing rows opened from it, and even after the
  // first item, not only the last.
  struct Case {
    const char* name;
    Opener opener;
    int nextStep;
    bool reportDue;
    int endAt;                       // index that ends
    std::vector<std::string> after;  // what the page hears after the end report
    bool dialog;
    bool closes;
    long next;  // the item that plays afterwards (-1: none changes)
    bool lockedMiddle = false;
  };
  const std::vector<Case> cases = {
      {"last item, next step follows",
       Opener::CoursePage,
       YQCourseSteps::kPractice,
       false,
       2,
       {},
       true,
       false,
       2},
      {"middle item moves on",
       Opener::CoursePage,
       YQCourseSteps::kPractice,
       false,
       0,
       {},
       false,
       false,
       1},
      {"step 4, report due at the first item",
       Opener::CoursePage,
       YQCourseSteps::kNothing,
       true,
       0,
       {"judge", "report"},
       false,
       true,
       -1},
      {"step 4, no report: after the last the first",
       Opener::CoursePage,
       YQCourseSteps::kNothing,
       false,
       2,
       {"judge"},
       false,
       false,
       0},
      {"a locked item is passed over",
       Opener::CoursePage,
       YQCourseSteps::kPractice,
       false,
       0,
       {},
       false,
       false,
       2,
       true},
      {"book, never asks", Opener::Book, YQCourseSteps::kNothing, true, 2, {}, false, false, -1},
  };
  // The book case replaces the window's root: it comes last.
  for (const auto& c : cases) {
    page->events.clear();
    page->reportDue = c.reportDue;
    auto items = Screen::Items{item("A"), item("B", c.lockedMiddle), item("C")};
    auto s = c.opener == Opener::CoursePage ? openFromCoursePage(items, c.nextStep)
                                            : openFromBook(items, c.nextStep);
    // Index 0 is already playing once the screen has opened, so a tap is needed for the other
    // positions alone.
    if (c.endAt != 0) {
      ASSERT_TRUE(screen.tap(row(s, c.endAt))) << c.name;
    }
    ASSERT_TRUE(untilReady(s)) << c.name;
    // Cleared after the wait, so entries from opening and tapping are gone and the first one left
    // belongs to the end itself.
    page->events.clear();
    page->pauses.clear();
    MediaControls::endItem(*s->videoPlayer()->player());
    settle();
    auto heard = page->events;
    if (c.opener == Opener::CoursePage) {
      ASSERT_FALSE(heard.empty()) << c.name;
      // Indexing the literal picks the title's letter: endAt 2 gives "pause C".
      EXPECT_EQ(heard.front(), std::string("pause ") + "ABC"[c.endAt]) << c.name;
      EXPECT_NEAR(page->pauses.front(), 2, 0.1) << c.name << ": the item's duration";
      heard.erase(heard.begin());
    }
    // What follows besides the players' own start and pause reports.
    std::erase_if(heard, [](const std::string& e) {
      return e.starts_with("begin") || e.starts_with("pause");
    });
    EXPECT_EQ(heard, c.after) << c.name;
    // The dialog is made when first needed, so it may be null as well as off screen.
    const bool dialogShown = s->autoSwitchDialogView() && s->autoSwitchDialogView()->window();
    EXPECT_EQ(dialogShown, c.dialog) << c.name;
    EXPECT_EQ(closed(s), c.closes) << c.name;
    if (c.next >= 0) {
      EXPECT_EQ(s->currentIndex(), c.next) << c.name;
    }
    // Left alone, the dialog would go on to close the screen and report a switch, which could land
    // in the next case. The report row has already closed itself, hence the check before
    // dismissing.
    if (dialogShown) s->autoSwitchDialogView()->dismiss();
    if (!closed(s)) s->dismiss();
    settle();
  }
}

TEST_F(YQVideoPlayerViewControllerTest, ABooksSingleVideoReplaysUnlessNothingFollows) {
  struct Case {
    std::optional<int> nextStep;
    bool replays;
  };
  for (const auto& c : {Case{std::nullopt, true}, Case{YQCourseSteps::kNothing, false}}) {
    auto s = openFromBook({item("Only")}, c.nextStep);
    EXPECT_TRUE(s->tableView()->isHidden());
    EXPECT_EQ(*s->backButton()->image()->name(), "navigation-bar-back-3");
    ASSERT_TRUE(untilReady(s));
    auto player = s->videoPlayer()->player();
    // The item must be running before its end, or a rate of 0 afterwards would prove nothing in
    // the case that stops.
    ASSERT_NE(player->rate(), 0);
    MediaControls::endItem(*player);
    settle();
    EXPECT_EQ(player->rate() != 0, c.replays) << c.nextStep.value_or(-1);
    EXPECT_EQ(s->currentIndex(), 0);
    EXPECT_FALSE(closed(s));
    EXPECT_FALSE(s->autoSwitchDialogView()) << "no dialog away from the course page";
    s->dismiss();
    settle();
    EXPECT_TRUE(closed(s)) << "popped";
  }
}

TEST_F(YQVideoPlayerViewControllerTest, CancellingTheDialogReplaysAndKeepsItAwayUntilTheNextStart) {
  auto s = openFromCoursePage({item("Only")}, YQCourseSteps::kSectionVideo);
  EXPECT_TRUE(s->tableView()->isHidden());
  // The item's own readiness, arriving late, would otherwise restart it over the dialog.
  ASSERT_TRUE(untilReady(s));
  // Calls the end handler directly, so the dialog's logic is tested without playing the clip
  // through.
  s->videoPlayerDidEndPlay(*s->videoPlayer());
  auto dialog = s->autoSwitchDialogView();
  ASSERT_TRUE(dialog && dialog->window());
  EXPECT_EQ(dialog->switchProgress(), YQCourseSteps::kSectionVideo);
  ASSERT_TRUE(screen.tap(dialog->cancelButton()));
  screen.advance(1);
  // Cancelling clears this flag, which keeps the dialog away at the next end; the reload below
  // sets it again.
  EXPECT_FALSE(s->shouldAutoTransform());
  EXPECT_EQ(s->currentIndex(), 0);
  EXPECT_FALSE(closed(s));

  page->events.clear();
  s->videoPlayerDidEndPlay(*s->videoPlayer());
  EXPECT_FALSE(dialog->window()) << "not again after a cancel";
  s->reloadPlayItems();
  EXPECT_TRUE(s->shouldAutoTransform());
  ASSERT_TRUE(untilReady(s));
  s->videoPlayerDidEndPlay(*s->videoPlayer());
  EXPECT_TRUE(dialog->window());
  EXPECT_EQ(s->autoSwitchDialogView(), dialog) << "made once and kept";

  page->events.clear();
  // Long enough for the dialog to run out unanswered. The screen then closes itself and the page
  // hears "switch" last.
  screen.advance(5);
  EXPECT_TRUE(closed(s));
  ASSERT_FALSE(page->events.empty());
  EXPECT_EQ(page->events.back(), "switch") << "after the screen has closed";
  EXPECT_FALSE(s->videoPlayer());
}

TEST_F(YQVideoPlayerViewControllerTest, TheDialogFirstLeavesFullScreen) {
  auto s = openFromCoursePage({item("A")}, YQCourseSteps::kAudios);
  s->videoPlayer()->fullScreenMode();
  settle();
  EXPECT_TRUE(s->backButton()->isHidden()) << "full screen hides the back button";
  s->videoPlayerDidEndPlay(*s->videoPlayer());
  settle();
  EXPECT_FALSE(s->videoPlayer()->isFullScreenMode.get());
  EXPECT_FALSE(s->backButton()->isHidden());
  s->autoSwitchDialogView()->dismiss();
}

TEST_F(YQVideoPlayerViewControllerTest, ClosingReportsTheLastPauseAndLetsThePlayerGo) {
  auto s = openFromCoursePage({item("A"), item("B")}, YQCourseSteps::kAudios);
  ASSERT_TRUE(untilReady(s));
  // Waits for the whole clip to load, so playback can't stall for data during the second that
  // follows.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    auto item = s->videoPlayer()->playerItem();
    return item->loadedDuration() >= item->duration();
  }));
  screen.advance(1);
  EXPECT_EQ(page->events, std::vector<std::string>{"begin A"});
  // A weak pointer, so the test does not itself keep alive the player it expects to be released.
  std::weak_ptr<DUDurodiVideoPlayer> player = s->videoPlayer();
  // Read before the tap, as closing drops the player and its time with it.
  const double position = s->videoPlayer()->currentTime.get();
  EXPECT_GT(position, 0.9);
  ASSERT_TRUE(screen.tap(s->backButton()));
  settle();
  EXPECT_TRUE(closed(s));
  EXPECT_FALSE(s->videoPlayer());
  EXPECT_EQ(page->events.back(), "pause A");
  EXPECT_NEAR(page->pauses.back(), position, 0.05) << "where it stood";
  EXPECT_EQ(statistics->events().back(), "end course.videos");
  // Gives work still queued after the close a chance to run and drop its references.
  screen.advance(1);
  EXPECT_TRUE(player.expired()) << "nobody keeps the player";
}

TEST_F(YQVideoPlayerViewControllerTest, OfflineAddStoresOnceAndSaysSoEachTime) {
  ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWiFi);
  auto s = openFromCoursePage({item("A")}, YQCourseSteps::kAudios);
  auto tapped = screen.tap(s->offlineButton());
  ASSERT_TRUE(tapped) << tapped.reason;
  EXPECT_EQ(YQOfflineManager::manager().allObjects().size(), 1u);
  // The second tap must leave the store at one object yet show the message again, so two messages
  // are expected for one stored item.
  ASSERT_TRUE(screen.tap(s->offlineButton()));
  screen.settle();
  EXPECT_EQ(screen.messages().texts(),
            (std::vector<std::string>{Screen::kOfflineAddedMessage, Screen::kOfflineAddedMessage}));
  auto stored = YQOfflineManager::manager().allObjects();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->title, "A");
  EXPECT_EQ(stored[0]->attach->remoteURL, service.url("/v/A-30.mp4")) << "the best definition";
  s->dismiss();
  settle();
}

TEST_F(YQVideoPlayerViewControllerTest, ShareSendsThePageWithTheAppLink) {
  auto s = openFromCoursePage({item("A")}, YQCourseSteps::kAudios);
  // Set after the screen has opened, which works because the share action reads the item when it
  // runs.
  s->playerItems()[0]->share_url = "https://syw.example/s?id=1";
  s->playerItems()[0]->cover_url = "https://img.example/a.png";
  ASSERT_TRUE(s->shareButton());
  EXPECT_FALSE(s->shareButton()->superview()) << "made but not placed";
  // The button is in no view, so it can't be tapped and the action is called directly.
  s->shareAction();
  auto panel = s->shareView();
  // The share address already has a query, so the app link is joined with "&". It is encoded so
  // that its own "?" and "&" stay inside the appurl value; c-A is the content id that item() gave
  // to "A".
  EXPECT_EQ(panel->shareUrl,
            "https://syw.example/s?id=1&appurl=" +
                *YQRequest::encodeUrlString("syw://yw/content/detail?id=c-A&type=2"));
  EXPECT_EQ(panel->shareTitle, "A");
  EXPECT_EQ(panel->presentedController(), s);
}

}  // namespace

}  // namespace yq_video_player_view_controller_test
