/*
 * Tests the page of one course section: its buttons, the video sources it offers, and the playback
 * events it reports. PageFixture puts the page on screen with a section record whose videos are
 * local files, and a Recorder set as delegate writes down each event as text. Tests then play,
 * seek, pause or end the real player and compare the whole event list, so both missing and
 * misordered reports show up. Playback is asynchronous, so untilPlaying() has to come before any
 * seek.
 */
#include <gtest/gtest.h>

#include "TheoryFixture.h"
#include "course/YQClassroomCourseViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "records/YQBabyModel.h"
#include "store/YQUserMediaPlayRecord.h"
#include "store/YQUserMediaPlayRecordManager.h"

using nlohmann::json;
using CourseView = YQClassroomCourseViewController;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {
// What a course page hears, in order.
struct Recorder : YQClassroomCourseViewControllerDelegate {
  std::vector<std::string> events;
  void couresViewControllerDidStartPlay(CourseView&) override { events.push_back("start"); }
  void couresViewControllerDidEndPlay(CourseView&, long duration) override {
    // The duration becomes part of the text, so an expectation such as "end 59" checks the order
    // and the reported seconds together.
    events.push_back("end " + std::to_string(duration));
  }
  void courseViewControllerFullScreenChange(CourseView&, bool full) override {
    events.push_back(full ? "full" : "inline");
  }
  void courseViewControllerTriggerInvisibleEvent(
      CourseView&, const std::shared_ptr<YQCourseSectionModel>&) override {
    events.push_back("limit");
  }
  void courseViewControllerDidPlayToEnd(CourseView&) override { events.push_back("finished"); }
};

// The default record has the f10 and f30 addresses but no f20 or f0, and leaves is_visible as the
// model sets it. Tests change it before handing it to PageFixture.
std::shared_ptr<YQCourseSectionModel> section(json kinds = json::array({"video", "audio"})) {
  auto record = std::make_shared<YQCourseSectionModel>();
  record->section_id = "5";
  record->section_name = "Section five";
  record->cover = "https://img.example/s5.png";
  record->video_play_url_f10 = "https://video.example/s5.f10.mp4";
  record->video_play_url_f30 = "https://video.example/s5.f30.mp4";
  record->resource_sort = kinds;
  return record;
}

// Two minutes of real media in the test's home, one file per definition.
void playLocally(TheoryFixture& f, YQCourseSectionModel& record) {
  // Rewrites the record's own addresses, so tests must read them from the record afterwards.
  // Addresses left empty are skipped and stay empty.
  for (auto* url : {&record.video_play_url_f10, &record.video_play_url_f30}) {
    if (!*url) continue;
    const auto name = (*url)->substr((*url)->rfind('/') + 1) + ".mp3";
    MediaFixtures::writeMp3(f.home.path() / name, 120);
    *url = "file://" + (f.home.path() / name).string();
  }
}

// Adds a pushed section page to the theory fixture. The record, the page and the recorder are
// shared with the test, which can therefore inspect the same objects the page works on.
struct PageFixture : TheoryFixture {
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<CourseView> page;

  explicit PageFixture(std::shared_ptr<YQCourseSectionModel> record = section(),
                       platform::Size size = {375, 667})
      : TheoryFixture(size), record_(std::move(record)) {
    // Must come before the page is used, so that it finds local files instead of web addresses.
    playLocally(*this, *record_);
    auto baby = std::make_shared<YQBabyModel>();
    // The same id that storePosition() writes as user_id; if they differed, a stored position
    // would not belong to the selected baby.
    baby->baby_id = "31";
    baby->is_selected = "1";
    YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{baby});
    page = std::make_shared<CourseView>(record_);
    page->delegate = recorder;
    nav->pushViewController(page, false);
    driver.settle();
  }
  ~PageFixture() {
    // Playback stops while the page, the recorder and the base fixture's driver still exist; the
    // members and the base are destroyed only after this body.
    page->cancelPlay();
    driver.settle();
  }
  void storePosition(const std::string& url, double seconds) {
    auto record = std::make_shared<YQUserMediaPlayRecord>();
    record->user_id = "31";
    record->resource_url = url;
    record->seekTime = seconds;
    YQUserMediaPlayRecordManager::manager().addMediaRecord(record);
  }
  // Gives the label of the current definition, such as 超清, and not its address. It is empty while
  // nothing is loaded.
  std::string playing() const {
    auto player = page->videoPlayer();
    if (!player || !player->currentVideo()) return "";
    return player->currentVideo()->type.value_or("");
  }
  // Plays until the platform player is ready and playing.
  void untilPlaying() {
    auto player = page->videoPlayer();
    ASSERT_TRUE(player);
    // Waits for both conditions, since a player can be ready without playing. As elsewhere, a
    // failed ASSERT leaves only this helper.
    ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
      return player->player() &&
             player->player()->status.get() == platform::Player::Status::ReadyToPlay &&
             player->isPlaying.get();
    }));
    driver.settle();
  }
  // Moves the playing item to `seconds`, as the user's slider or the clock would.
  void playTo(double seconds) {
    // Dereferences the platform player without a check, so untilPlaying() must have succeeded
    // first. Settling afterwards lets the page react to the new time before the test goes on.
    page->videoPlayer()->player()->seekTo(seconds);
    driver.settle();
  }

  std::shared_ptr<YQCourseSectionModel> record_;
};
}  // namespace

TEST(SectionPage, ButtonsAreSpacedByTheirNumber) {
  // Positions count within the content view, which is 24 narrower than the screen, and buttons are
  // 65 wide. At 375 the view is 351 wide: three buttons start at 22, 143 and 264, which leaves 351
  // - 264 - 65 = 22 on the right. Counts other than 1 to 3 give an empty list.
  EXPECT_EQ(CourseView::buttonLefts(2, 320), (std::vector<double>{55, 175}));
  EXPECT_EQ(CourseView::buttonLefts(3, 375), (std::vector<double>{22, 143, 264}));
  EXPECT_EQ(CourseView::buttonLefts(1, 375), std::vector<double>{(351 - 65) / 2.0});
  EXPECT_TRUE(CourseView::buttonLefts(0, 375).empty());
  EXPECT_TRUE(CourseView::buttonLefts(4, 375).empty());
}

TEST(SectionPage, ShowsOneButtonPerKindInOrder) {
  PageFixture f(section(json::array({"practice"})), {320, 568});
  EXPECT_TRUE(f.page->testButton()->superview());
  EXPECT_FALSE(f.page->videosButton()->superview());
  EXPECT_EQ(f.page->testLabel()->text(), "练习");
  EXPECT_EQ(f.page->titleLabel()->text(), "Section five");
  EXPECT_EQ(f.page->contentView()->frame().size.width, 296);
}

TEST(SectionPage, SourcesAndTheirOrder) {
  auto record = section();
  record->video_play_url_f10 = std::nullopt;
  record->video_play_url_f30 = std::nullopt;
  record->video_play_url_f0 = "https://video.example/s5.mp4";
  auto sources = CourseView::sourcesOf(*record);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources.front().type, "原始");
  EXPECT_EQ(sources.front().typeLevel, 1);
  // An m3u8 address in f0 does not count as a source, so the list is empty even though nothing
  // else is set.
  record->video_play_url_f0 = "https://video.example/s5.m3u8";
  EXPECT_TRUE(CourseView::sourcesOf(*record).empty());
  record->video_play_url_f20 = "https://video.example/s5.f20.mp4";
  record->video_play_url_f0 = "https://video.example/s5.mp4";
  EXPECT_EQ(CourseView::sourcesOf(*record).size(), 1u) << "f0 only without the others";
}

TEST(SectionPage, PlaysByNetworkFromThePositionStoredUnderTheBestAddress) {
  for (auto [status, label] :
       std::vector<std::pair<platform::ReachabilityMonitor::Status, std::string>>{
           {platform::ReachabilityMonitor::Status::ReachableViaWiFi, "超清"},
           {platform::ReachabilityMonitor::Status::ReachableViaWWAN, "标清"}}) {
    // A new fixture for each network, so player, events and stored position start afresh.
    PageFixture f;
    platform::ReachabilityMonitor::shared().setSimulatedStatus(status);
    // The position is stored under the f30 address in both rounds. On cellular the page plays f10
    // and must still find it, so changing network does not lose the place.
    f.storePosition(*f.record_->video_play_url_f30, 42);
    f.page->play();
    f.untilPlaying();
    EXPECT_EQ(f.playing(), label);
    EXPECT_NEAR(f.page->videoPlayer()->player()->currentTime(), 42, 0.01);
    EXPECT_EQ(f.recorder->events, std::vector<std::string>{"start"});
  }
}

TEST(SectionPage, ReportsTruncatedSecondsAtPauseAndDisappearanceAndTheEnd) {
  PageFixture f;
  f.page->play();
  f.untilPlaying();
  auto player = f.page->videoPlayer();
  // Reported seconds are cut, not rounded: 59.9 gives "end 59" and 70.2 gives "end 70".
  f.playTo(59.9);
  f.page->pause();
  f.page->play();
  f.playTo(70.2);
  // Called directly, without leaving the page, so the same page and player can go on playing
  // afterwards.
  f.page->viewDidDisappear(false);
  f.page->play();
  f.playTo(80);
  // At the end the player rewinds before it stops: the position reported is the start, so a
  // finished section opens again from its beginning.
  MediaControls::endItem(*player->player());
  f.driver.settle();
  EXPECT_EQ(f.recorder->events, (std::vector<std::string>{"start", "end 59", "start", "end 70",
                                                          "start", "end 0", "finished"}));
}

// Covered while its video still loads (a practice opened at once), the page does not start the
// video once it is ready: it played behind the practice and was found playing on the way back.
TEST(SectionPage, CoveredWhileItsVideoLoadsItStaysStillOnceReady) {
  PageFixture f;
  f.page->play();
  auto player = f.page->videoPlayer();
  ASSERT_TRUE(player);
  // Confirms the situation under test: had the video already started here, the rest would prove
  // nothing about loading.
  ASSERT_FALSE(player->isPlaying.get()) << "the video is still loading";
  f.page->viewDidDisappear(false);
  // Waits only for the player to be ready, not for playing, because playing must not happen here.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    return player->player() &&
           player->player()->status.get() == platform::Player::Status::ReadyToPlay;
  }));
  f.driver.settle();
  EXPECT_FALSE(player->isPlaying.get());
  // Also asks the platform player, in case it runs while the wrapper's flag says otherwise.
  EXPECT_EQ(player->player()->rate(), 0);
  EXPECT_TRUE(f.recorder->events.empty());
}

TEST(SectionPage, ASectionToBuyStopsAtItsFirstMinuteLeavingFullScreenFirst) {
  auto record = section();
  // Zero marks the section as one that stops after its first minute. It is set before the fixture
  // builds the page from this record.
  record->is_visible = 0;
  PageFixture f(record);
  f.page->play();
  f.untilPlaying();
  auto player = f.page->videoPlayer();
  player->fullScreenMode();
  f.driver.advance(DUDurodiVideoPlayer::kFadeDuration);
  // At 59 nothing may be reported yet. 60.4 crosses the limit, and the events must come as
  // "inline", "end 60", "limit", so that full screen is gone before the delegate hears of the
  // limit.
  f.playTo(59);
  f.playTo(60.4);
  EXPECT_EQ(f.recorder->events,
            (std::vector<std::string>{"start", "full", "inline", "end 60", "limit"}));
  EXPECT_FALSE(player->isPlaying);
}

TEST(SectionPage, AnOpenSectionPlaysOnPastAMinute) {
  PageFixture f;
  f.page->play();
  f.untilPlaying();
  // The same distance past a minute without is_visible set to 0: no further event, and the video
  // keeps playing.
  f.playTo(65);
  EXPECT_TRUE(f.page->videoPlayer()->isPlaying);
  EXPECT_EQ(f.recorder->events, std::vector<std::string>{"start"});
}

TEST(SectionPage, FullScreenDropsTheMaskAndComesBack) {
  PageFixture f;
  f.page->play();
  auto view = f.page->videoPlayer()->view();
  ASSERT_TRUE(view->layer().mask());
  f.page->enterFullScreen();
  f.driver.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_FALSE(view->layer().mask());
  f.page->exitFullScreen();
  // Checked without moving the clock, so the mask has to be back as soon as exitFullScreen()
  // returns. Only the top corners are rounded.
  ASSERT_TRUE(view->layer().mask());
  EXPECT_EQ(view->layer().mask()->corners,
            unsigned(platform::CornerTopLeft | platform::CornerTopRight));
}

TEST(SectionPage, UpdateCompleteWritesTheSharedRecordBothWays) {
  auto record = section();
  PageFixture f(record);
  f.page->updateComplete(true);
  // The test and the page share this record, so the page's change is visible here directly, and
  // the highlight has to agree with it.
  EXPECT_EQ(record->is_completed, 1);
  EXPECT_TRUE(f.page->stateView()->isHighlighted());
  f.page->updateComplete(false);
  EXPECT_EQ(record->is_completed, 0);
  EXPECT_FALSE(f.page->stateView()->isHighlighted());
}

TEST(SectionPage, CancelPlayThenPlayReadsThePositionAgain) {
  PageFixture f;
  f.page->play();
  auto first = f.page->videoPlayer();
  f.page->cancelPlay();
  EXPECT_FALSE(f.page->videoPlayer());
  EXPECT_FALSE(first->view()->superview());
  // Drops the events of the first playback, so whatever is recorded next can come only from the
  // old player.
  f.recorder->events.clear();
  // Set by hand on the discarded player: an observer left on it would report "start" here.
  first->isPlaying = true;
  EXPECT_TRUE(f.recorder->events.empty()) << "no observation outlives cancelPlay";
  // Stored only after the first playback was cancelled, so starting at 12 proves that the new
  // player looked the position up again.
  f.storePosition(*f.record_->video_play_url_f30, 12);
  f.page->play();
  f.untilPlaying();
  EXPECT_NE(f.page->videoPlayer(), first);
  EXPECT_NEAR(f.page->videoPlayer()->player()->currentTime(), 12, 0.01);
}
