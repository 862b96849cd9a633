/*
 * Drives the theory screen against a fake service and checks what it requests, shows, caches and
 * plays. Tests register answers on a TheoryFixture, open the screen, move the simulated clock or
 * pull the footer, and then read the requested pages and the screen's own state. Answers have to
 * be registered before the step that requests them. Several tests visit twice, because the cache
 * is read back only on a later visit. The video tests swap in local files so that a real platform
 * player can run.
 */
#include <gtest/gtest.h>

#include "TheoryFixture.h"
#include "course/YQClassroomCourseTheroySectionView.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQTheme.h"
#include "platform/base/MainQueue.h"
#include "platform/media/MediaAsset.h"
#include "platform/media/PlayerItem.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaControls.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMetrics.h"
#include "share/YQShareAppView.h"

using nlohmann::json;
using Screen = YQClassroomCourseTheroyViewController;

namespace {
constexpr const char* kTable = Screen::kCacheTable;

// A course without a name becomes an empty string instead of being skipped, so the result keeps
// the length and order of the list.
std::vector<std::string> names(
    const std::vector<std::shared_ptr<YQChannelTheoryCourseModel>>& list) {
  std::vector<std::string> out;
  for (const auto& course : list) out.push_back(course->course_name.value_or(""));
  return out;
}

// Measures the expected text height apart from the screen, with line spacing 3 and a width of 375
// - 22 = 353. It has to use the same font, spacing and width as the header, or the header height
// test fails.
double descriptionHeight(const std::string& text) {
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 3;
  platform::TextAttributes attributes;
  attributes.font = yq_sub_content();
  attributes.paragraphStyle = paragraph;
  return platform::TextMetrics::boundingSize(platform::AttributedString(text, attributes),
                                             yq_sub_content(), 375 - 22)
      .height;
}

// Runs the queue until the screen's platform player is ready and playing.
void untilPlaying(const Screen& screen, TheoryFixture& f) {
  // A failed ASSERT in this helper returns from the helper only; the calling test carries on after
  // it.
  auto player = screen.videoPlayer();
  ASSERT_TRUE(player);
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    // The platform player can still be null while the queue runs, so it is tested first and the &&
    // stops before it is dereferenced.
    return player->player() &&
           player->player()->status.get() == platform::Player::Status::ReadyToPlay &&
           player->isPlaying.get();
  }));
  f.driver.settle();
}

// Returns an empty string when there is no player, no platform player or no current item, so a
// comparison fails with a readable message instead of dereferencing null.
std::string playingAddress(const Screen& screen) {
  auto player = screen.videoPlayer();
  if (!player || !player->player() || !player->player()->currentItem()) return "";
  return player->player()->currentItem()->asset()->url();
}
}  // namespace

TEST(TheoryScreen, FirstVisitFetchesThenTheNextVisitShowsTheCacheAndRefreshesLater) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0"), theoryCourse(2, "1")}, "-1"));
  auto screen = f.open();
  EXPECT_EQ(f.askedPages(), std::vector<std::string>{"1"});
  EXPECT_EQ(f.theoryRequests(), 1u);
  ASSERT_TRUE(screen->theoryModel());
  EXPECT_EQ(names(screen->courses()), (std::vector<std::string>{"course 1", "course 2"}));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(screen->bookListButton()->title(), "Books of nine");
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
  EXPECT_TRUE(f.nav->isNavigationBarHidden());
  f.leave();
  EXPECT_EQ(YQDBManager::manager().objectsAtTable(kTable).value().size(), 3u)
      << "no sections unsorted";

  // The next visit shows the cache without asking; 5 s later it asks again.
  f.answerCourses("1", coursesAnswer({theoryCourse(3, "0")}, "-1"));
  // The service now answers with course 3, so courses 1 and 2 on this visit can only have come
  // from the cache.
  screen = f.open();
  EXPECT_EQ(f.askedPages().size(), 1u);
  EXPECT_EQ(names(screen->courses()), (std::vector<std::string>{"course 1", "course 2"}));
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled()) << "disabled until the first answer";
  // Moves the simulated clock to the moment of the delayed refresh; waitForAnswers then lets its
  // requests finish before the results are read.
  f.driver.advance(Screen::kRefreshDelay);
  f.waitForAnswers();
  EXPECT_EQ(f.askedPages(), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(f.theoryRequests(), 2u);
  EXPECT_EQ(names(screen->courses()), std::vector<std::string>{"course 3"});
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
}

TEST(TheoryScreen, PagesFollowTheServiceCursorUntilMinusOne) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  // The cursor comes as a number here and as the string "-1" in other tests. The screen has to
  // accept both, and currentPage() gives it back as text.
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, 2));
  f.answerCourses("2", coursesAnswer({theoryCourse(2, "0")}, -1));
  auto screen = f.open();
  EXPECT_EQ(screen->currentPage(), "2");
  screen->loadMoreFooter()->beginRefreshing();
  f.waitForAnswers();
  EXPECT_EQ(screen->currentPage(), "-1");
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled()) << "enabled after every answer";
  EXPECT_EQ(names(screen->courses()), (std::vector<std::string>{"course 1", "course 2"}));
  // The footer is still enabled although the cursor is \"-1\". This pull sends no request, and it
  // is the pull itself that ends the refreshing and disables the footer.
  screen->loadMoreFooter()->beginRefreshing();
  f.waitForAnswers();
  EXPECT_EQ(f.askedPages(), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
}

TEST(TheoryScreen, AnAnswerWithoutNextCursorEndsThePaging) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  // Written out by hand because the answer must lack the cursor that coursesAnswer() is given. The
  // screen then treats the page as the last one, as if the cursor had been "-1".
  f.answerCourses("1", {{"items", {theoryCourse(1, "0")}}, {"sort_by_stage", "0"}});
  auto screen = f.open();
  EXPECT_EQ(screen->currentPage(), "-1");
  screen->loadMoreFooter()->beginRefreshing();
  f.waitForAnswers();
  EXPECT_EQ(f.askedPages(), std::vector<std::string>{"1"});
}

TEST(TheoryScreen, StagesGroupByTheirExactTextsAndTheHeaderFollows) {
  TheoryFixture f;
  const std::string text = "Read with your child every day.";
  f.answerTheory(theoryAnswer(text));
  // Stages are matched as text, not as numbers: "0" goes under 0-1个月 and both "2" courses under
  // 2-3个月. "15" and "02" match no title, so courses 4 and 5 appear in no section, and stages
  // without courses get no section either.
  f.answerCourses("1",
                  coursesAnswer({theoryCourse(1, "0"), theoryCourse(2, "2"), theoryCourse(3, "2"),
                                 theoryCourse(4, "15"), theoryCourse(5, "02")},
                                "-1", "1"));
  auto screen = f.open();
  ASSERT_TRUE(screen->sortByStage());
  ASSERT_TRUE(screen->allSections());
  ASSERT_EQ(screen->allSections()->size(), 2u);
  EXPECT_EQ((*screen->allSections())[0].title, "0-1个月");
  EXPECT_EQ(names((*screen->allSections())[0].courses), std::vector<std::string>{"course 1"});
  EXPECT_EQ((*screen->allSections())[1].title, "2-3个月");
  EXPECT_EQ(names((*screen->allSections())[1].courses),
            (std::vector<std::string>{"course 2", "course 3"}));
  auto& table = *screen->tableView();
  EXPECT_EQ(screen->numberOfSectionsInTableView(table), 2);
  // The cast gives null if the header is of another class, which the ASSERT catches before the
  // label is read.
  auto heading = std::dynamic_pointer_cast<YQClassroomCourseTheroySectionView>(
      screen->viewForHeaderInSection(table, 1));
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->dateLabel()->text(), "2-3个月");
  EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 80);
  // With stages the header is 34 + text height + 30. It is measured again here instead of being
  // fixed, so a change of font does not break the test.
  EXPECT_DOUBLE_EQ(screen->tableHeaderView()->frame().size.height,
                   34 + descriptionHeight(text) + 30);
  EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->tableHeaderView());
}

TEST(TheoryScreen, PlainListHasOneSectionWithoutVisibleHeaderAndATallerHeader) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer(""));
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, "-1", "0"));
  auto screen = f.open();
  auto& table = *screen->tableView();
  EXPECT_EQ(screen->numberOfSectionsInTableView(table), 1);
  // The height comes as an optional that must hold a value here. The check allows a tiny height
  // instead of requiring exactly zero.
  EXPECT_LT(*screen->heightForHeaderInSection(table, 0), 0.001);
  // For the plain list with an empty description the height is 40 + 30 = 70, with no text height
  // added.
  EXPECT_DOUBLE_EQ(screen->tableHeaderView()->frame().size.height, 40 + 30);
  // "11" is the last stage with a title; from "12" on there is none, which is why such courses
  // fall out of the sections.
  EXPECT_EQ(Screen::stageTitle("11"), "11-12个月");
  EXPECT_EQ(Screen::stageTitle("12"), std::nullopt);
}

TEST(TheoryScreen, AFailedRefreshKeepsTheRowsAndTheCache) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, "-1"));
  // This visit only fills the cache. The failing answer is registered after it, so the second
  // visit starts from good rows and fails in its delayed refresh.
  f.open();
  f.leave();
  f.answerCourses("1", json::object(), 500);
  auto screen = f.open();
  f.driver.advance(Screen::kRefreshDelay);
  f.waitForAnswers();
  EXPECT_EQ(names(screen->courses()), std::vector<std::string>{"course 1"});
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(screen->bookListButton()->isEnabled());
  // Leaving again after the failed refresh must not replace the stored courses with an empty list,
  // so the cache is read after this second departure.
  f.leave();
  auto cached =
      YQDBManager::manager().objectForKey("channel_courses_9", kTable).valueOrEvenIfUnknown({});
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached.front().records<YQChannelTheoryCourseModel>().size(), 1u);
}

TEST(TheoryScreen, AFailedTheoryFetchWritesNoCache) {
  TheoryFixture f;
  f.answerTheory(json::object(), 500);
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, "-1"));
  auto screen = f.open();
  EXPECT_FALSE(screen->theoryModel());
  // Without a theory there is no book list address to open, so the tap must do nothing.
  f.driver.tap(screen->bookListButton());
  EXPECT_TRUE(f.openedPages.empty());
  f.leave();
  // The courses did arrive, yet nothing at all may be stored: courses without their theory would
  // make an incomplete cache.
  EXPECT_TRUE(YQDBManager::manager().objectsAtTable(kTable).isAbsent());
}

TEST(TheoryScreen, OnlyOneChannelIsEverCached) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, "-1"));
  // The fixture's helpers answer for channel 9, the one open() visits by default, so the answers
  // for channel 8 are registered on the service directly.
  f.service.on("GET", "/syw/v2/channels/8/theory",
               platform::testing::FakeAnswer::json(theoryAnswer()));
  f.service.on("GET", "/syw/v2/channels/8/courses",
               platform::testing::FakeAnswer::json(coursesAnswer({}, "-1")));
  f.open();
  f.leave();
  f.open("8");
  f.leave();
  // Visiting channel 8 replaces what channel 9 had stored, so the table does not grow with the
  // number of channels visited.
  EXPECT_TRUE(YQDBManager::manager().objectForKey("channel_info_9", kTable).isAbsent());
  EXPECT_EQ(YQDBManager::manager().objectForKey("channel_info_8", kTable).value().size(), 1u);
}

TEST(TheoryScreen, ASortedCacheWithoutSectionsCountsAsNoCache) {
  TheoryFixture f;
  auto theory = std::make_shared<YQChannelTheoryModel>();
  theory->channel_id = "9";
  auto& store = YQDBManager::manager();
  store.insertObject(YQDBObject(theory), "channel_info_9", kTable);
  // The flag says the courses are sorted by stage, but no sections are stored with it. The screen
  // must not show such a half-filled cache, nor wait for the delayed refresh; it fetches at once.
  store.insertObject(YQDBObject(json(true)), "channel_sort_9", kTable);
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "3")}, "-1", "1"));
  auto screen = f.open();
  EXPECT_EQ(f.askedPages(), std::vector<std::string>{"1"}) << "fetched at once";
  EXPECT_EQ(f.theoryRequests(), 1u);
  ASSERT_TRUE(screen->allSections());
  EXPECT_EQ(screen->allSections()->front().title, "3-4个月");
}

TEST(TheoryScreen, TheBookListOpensOnceWithinTwoSecondsAndShares) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({}, "-1"));
  auto screen = f.open();
  f.driver.tap(screen->bookListButton());
  // The second tap falls within the pause after the first, so only one page may be opened. The
  // button works again once kBookListPause has passed.
  f.driver.tap(screen->bookListButton());
  ASSERT_EQ(f.openedPages, std::vector<std::string>{"https://web.example/books?course_stage=3"});
  auto page = f.nav->topViewController();
  ASSERT_NE(page, screen);
  auto share = page->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(share);
  // The share button sits on the opened page, but the share view it brings up belongs to the
  // theory screen underneath.
  share->perform();
  ASSERT_TRUE(screen->shareView()->window());
  EXPECT_TRUE(screen->shareView()->window()->isVisible());
  EXPECT_EQ(screen->shareView()->shareTitle, "Books of nine");
  EXPECT_EQ(screen->shareView()->shareText, "阅读书单");
  EXPECT_EQ(screen->shareView()->shareUrl, "https://web.example/share/books");
  EXPECT_EQ(screen->shareView()->shareImageUrl, "https://img.example/books.png");
  f.driver.advance(Screen::kBookListPause);
  EXPECT_TRUE(screen->bookListButton()->isEnabled());
}

TEST(TheoryScreen, BookListAddressTakesTheStageAsAnEscapedQueryValue) {
  EXPECT_EQ(Screen::bookListAddress("https://web.example/books", "3"),
            "https://web.example/books?course_stage=3");
  // An address that already has a query is extended with "&" instead of a second "?".
  EXPECT_EQ(Screen::bookListAddress("https://web.example/books?a=1", "3"),
            "https://web.example/books?a=1&course_stage=3");
  // "&" becomes %26 and "=" becomes %3D, so a stage containing them stays one value and cannot add
  // a parameter of its own.
  EXPECT_EQ(Screen::bookListAddress("https://web.example/books", "3&x=1"),
            "https://web.example/books?course_stage=3%26x%3D1");
  EXPECT_EQ(Screen::bookListAddress(std::nullopt, "3"), std::nullopt);
}

// Opens the screen with three definitions on the given network and checks which one is played. The
// status is set before playAction(), which has to choose by it, and all three sources stay
// available whichever one is chosen.
void expectSourceOn(platform::ReachabilityMonitor::Status status, const std::string& expected) {
  TheoryFixture f;
  platform::ReachabilityMonitor::shared().setSimulatedStatus(status);
  auto theory = theoryAnswer();
  theory["mvs_video_info"]["video_play_url"] = f.localVideos({"f10", "f20", "f30"});
  f.answerTheory(theory);
  f.answerCourses("1", coursesAnswer({}, "-1"));
  auto screen = f.open();
  screen->playAction();
  ASSERT_TRUE(screen->videoPlayer());
  EXPECT_EQ(playingAddress(*screen), f.localVideo(expected));
  EXPECT_EQ(screen->videoPlayer()->sources().size(), 3u);
  untilPlaying(*screen, f);
  EXPECT_TRUE(screen->playButton()->isHidden());
  f.leave();
}

TEST(TheoryScreen, WiFiPlaysTheSharpestSource) {
  expectSourceOn(platform::ReachabilityMonitor::Status::ReachableViaWiFi, "f30");
}

TEST(TheoryScreen, CellularPlaysTheFirstSource) {
  expectSourceOn(platform::ReachabilityMonitor::Status::ReachableViaWWAN, "f10");
}

TEST(TheoryScreen, OnlyOneSourcePlaysOnAnyNetworkAndTheEndLeavesFullScreen) {
  TheoryFixture f;
  platform::ReachabilityMonitor::shared().setSimulatedStatus(
      platform::ReachabilityMonitor::Status::ReachableViaWWAN);
  auto theory = theoryAnswer();
  // With f20 as the only source, the cellular rule of taking the first and the WiFi rule of taking
  // the sharpest lead to the same file.
  theory["mvs_video_info"]["video_play_url"] = f.localVideos({"f20"});
  f.answerTheory(theory);
  f.answerCourses("1", coursesAnswer({}, "-1"));
  auto screen = f.open();
  screen->playAction();
  auto player = screen->videoPlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(playingAddress(*screen), f.localVideo("f20"));
  EXPECT_EQ(player->sources().front().type, "高清");
  untilPlaying(*screen, f);
  EXPECT_TRUE(player->view()->layer().mask());
  player->fullScreenMode();
  f.driver.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_FALSE(player->view()->layer().mask()) << "no rounded mask in full screen";
  // Ends the item without playing it through. The screen must then leave full screen, put the
  // rounded mask back and show its play button again.
  platform::testing::MediaControls::endItem(*player->player());
  f.driver.settle();
  EXPECT_FALSE(player->isFullScreenMode);
  EXPECT_TRUE(player->view()->layer().mask());
  EXPECT_FALSE(screen->playButton()->isHidden());
  screen->playAction();
  EXPECT_EQ(screen->videoPlayer(), player) << "one player for the screen's life";
  EXPECT_TRUE(player->isPlaying);
  f.leave();
  // The test still holds the screen, so this shows that leaving makes the screen itself give up
  // its player, not that the screen was destroyed.
  EXPECT_FALSE(screen->videoPlayer());
}

TEST(TheoryScreen, TheDelayedRefreshRunsAfterTheScreenIsCovered) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, "-1"));
  // This first visit accounts for one courses request and one theory request; the counts at the
  // end include them.
  f.open();
  f.leave();
  auto screen = f.open();
  f.driver.tap(screen->bookListButton());
  EXPECT_FALSE(screen->hasServiceObject()) << "dropped when covered";
  f.driver.advance(Screen::kRefreshDelay);
  f.waitForAnswers();
  EXPECT_EQ(f.askedPages().size(), 2u) << "the courses are fetched again";
  EXPECT_EQ(f.theoryRequests(), 1u) << "but not the theory without a service object";
}

TEST(TheoryScreen, AFailedPageKeepsItsCursorForTheNextPull) {
  TheoryFixture f;
  f.answerTheory(theoryAnswer());
  f.answerCourses("1", coursesAnswer({theoryCourse(1, "0")}, 2));
  // The failed answer carries a next_page of 7 on purpose: a cursor in an error body must be
  // ignored, so currentPage() stays "2" and the next pull asks for that page again.
  f.answerCourses("2", {{"code", "Busy"}, {"next_page", 7}}, 503);
  auto screen = f.open();
  screen->loadMoreFooter()->beginRefreshing();
  f.waitForAnswers();
  EXPECT_EQ(screen->currentPage(), "2");
  EXPECT_EQ(names(screen->courses()), std::vector<std::string>{"course 1"});
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
  f.answerCourses("2", coursesAnswer({theoryCourse(2, "0")}, -1));
  screen->loadMoreFooter()->beginRefreshing();
  f.waitForAnswers();
  EXPECT_EQ(f.askedPages(), (std::vector<std::string>{"1", "2", "2"}));
  EXPECT_EQ(names(screen->courses()), (std::vector<std::string>{"course 1", "course 2"}));
}
