#include <gtest/gtest.h>

#include "TheoryFixture.h"
#include "course/YQClassroomCourseViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/net/ReachabilityMonitor.h"
#include "records/YQBabyModel.h"
#include "store/YQUserMediaPlayRecord.h"
#include "store/YQUserMediaPlayRecordManager.h"

using nlohmann::json;
using Page = YQClassroomCourseViewController;

namespace {
// What a course page hears, in order.
struct Recorder : YQClassroomCourseViewControllerDelegate {
  std::vector<std::string> events;
  void couresViewControllerDidStartPlay(Page&) override { events.push_back("start"); }
  void couresViewControllerDidEndPlay(Page&, long duration) override {
    events.push_back("end " + std::to_string(duration));
  }
  void courseViewControllerFullScreenChange(Page&, bool full) override {
    events.push_back(full ? "full" : "inline");
  }
  void courseViewControllerTriggerInvisibleEvent(
      Page&, const std::shared_ptr<YQCourseSectionModel>&) override {
    events.push_back("limit");
  }
  void courseViewControllerDidPlayToEnd(Page&) override { events.push_back("finished"); }
};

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

struct PageFixture : TheoryFixture {
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<Page> page;

  explicit PageFixture(std::shared_ptr<YQCourseSectionModel> record = section(),
                       platform::Size size = {375, 667})
      : TheoryFixture(size) {
    auto baby = std::make_shared<YQBabyModel>();
    baby->baby_id = "31";
    baby->is_selected = "1";
    YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{baby});
    page = std::make_shared<Page>(std::move(record));
    page->delegate = recorder;
    nav->pushViewController(page, false);
    driver.settle();
  }
  ~PageFixture() {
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
  std::string playing() const {
    auto player = page->videoPlayer();
    if (!player || !player->currentSourceIndex()) return "";
    return player->sources()[*player->currentSourceIndex()].type;
  }
};
}  // namespace

TEST(SectionPage, ButtonsAreSpacedByTheirNumber) {
  EXPECT_EQ(Page::buttonLefts(2, 320), (std::vector<double>{55, 175}));
  EXPECT_EQ(Page::buttonLefts(3, 375), (std::vector<double>{22, 143, 264}));
  EXPECT_EQ(Page::buttonLefts(1, 375), std::vector<double>{(351 - 65) / 2.0});
  EXPECT_TRUE(Page::buttonLefts(0, 375).empty());
  EXPECT_TRUE(Page::buttonLefts(4, 375).empty());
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
  auto sources = Page::sourcesOf(*record);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources.front().type, "原始");
  EXPECT_EQ(sources.front().typeLevel, 1);
  record->video_play_url_f0 = "https://video.example/s5.m3u8";
  EXPECT_TRUE(Page::sourcesOf(*record).empty());
  record->video_play_url_f20 = "https://video.example/s5.f20.mp4";
  record->video_play_url_f0 = "https://video.example/s5.mp4";
  EXPECT_EQ(Page::sourcesOf(*record).size(), 1u) << "f0 only without the others";
}

TEST(SectionPage, PlaysByNetworkFromThePositionStoredUnderTheBestAddress) {
  for (auto [status, label] :
       std::vector<std::pair<platform::ReachabilityMonitor::Status, std::string>>{
           {platform::ReachabilityMonitor::Status::ReachableViaWiFi, "超清"},
           {platform::ReachabilityMonitor::Status::ReachableViaWWAN, "标清"}}) {
    PageFixture f;
    platform::ReachabilityMonitor::shared().setSimulatedStatus(status);
    f.storePosition("https://video.example/s5.f30.mp4", 42);
    f.page->play();
    EXPECT_EQ(f.playing(), label);
    EXPECT_DOUBLE_EQ(f.page->videoPlayer()->currentTime, 42);
    EXPECT_EQ(f.recorder->events, std::vector<std::string>{"start"});
  }
}

TEST(SectionPage, ReportsTruncatedSecondsAtPauseAndDisappearanceAndTheEnd) {
  PageFixture f;
  f.page->play();
  auto player = f.page->videoPlayer();
  player->setPlayingTime(59.9);
  f.page->pause();
  f.page->play();
  player->setPlayingTime(70.2);
  f.page->viewDidDisappear(false);
  f.page->play();
  player->setPlayingTime(80);
  player->itemDidReachEnd();
  EXPECT_EQ(f.recorder->events, (std::vector<std::string>{"start", "end 59", "start", "end 70",
                                                          "start", "end 80", "finished"}));
}

TEST(SectionPage, ASectionToBuyStopsAtItsFirstMinuteLeavingFullScreenFirst) {
  auto record = section();
  record->is_visible = 0;
  PageFixture f(record);
  f.page->play();
  auto player = f.page->videoPlayer();
  player->fullScreenMode();
  player->setPlayingTime(59);
  player->setPlayingTime(60.4);
  EXPECT_EQ(f.recorder->events,
            (std::vector<std::string>{"start", "full", "inline", "end 60", "limit"}));
  EXPECT_FALSE(player->isPlaying);
}

TEST(SectionPage, AnOpenSectionPlaysOnPastAMinute) {
  PageFixture f;
  f.page->play();
  f.page->videoPlayer()->setPlayingTime(65);
  EXPECT_TRUE(f.page->videoPlayer()->isPlaying);
  EXPECT_EQ(f.recorder->events, std::vector<std::string>{"start"});
}

TEST(SectionPage, FullScreenDropsTheMaskAndComesBack) {
  PageFixture f;
  f.page->play();
  auto view = f.page->videoPlayer()->view();
  ASSERT_TRUE(view->layer().mask());
  f.page->enterFullScreen();
  EXPECT_FALSE(view->layer().mask());
  f.page->exitFullScreen();
  EXPECT_TRUE(view->layer().mask());
  EXPECT_EQ(view->layer().mask()->corners,
            unsigned(platform::CornerTopLeft | platform::CornerTopRight));
}

TEST(SectionPage, UpdateCompleteWritesTheSharedRecordBothWays) {
  auto record = section();
  PageFixture f(record);
  f.page->updateComplete(true);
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
  f.recorder->events.clear();
  first->isPlaying = true;
  EXPECT_TRUE(f.recorder->events.empty()) << "no observation outlives cancelPlay";
  f.storePosition("https://video.example/s5.f30.mp4", 12);
  f.page->play();
  ASSERT_TRUE(f.page->videoPlayer());
  EXPECT_NE(f.page->videoPlayer(), first);
  EXPECT_DOUBLE_EQ(f.page->videoPlayer()->currentTime, 12);
}
