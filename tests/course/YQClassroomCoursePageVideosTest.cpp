/*
 * Covers the videos screen a course page presents for its section, from the tap on the button to
 * the practice that follows the last clip. The fixture gives the local service its answers and a
 * real mp4, then each test opens the page, starts the videos and moves time on with advance(). The
 * screen is presented before its list has arrived, so the tests look at it once while it is empty
 * and again after the answer. A failed list takes the screen away, and the end of the last clip is
 * written to the service before a countdown leads on.
 */
#include <gtest/gtest.h>

#include "CoursePageFixture.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQVideoPlayerViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;
using Steps = YQCourseSteps;

namespace {
// Course "c9" whose sections list their videos first and the practice after them, with one
// two-second clip served by the local service.
struct VideosFixture : CoursePageFixture {
  VideosFixture() {
    // The hook is shared by the whole process and this lambda captures the fixture, which is why
    // the destructor has to clear it.
    YQScreenMakers::displayedScreen() = [this] { return nav->visibleViewController(); };
    // 2048 << 20 is 2147483648 bytes, or 2 GiB. The ULL suffix matters because that value does not
    // fit a 32-bit int.
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    // The pattern matches clip-10.mp4 as well as clip-30.mp4, so the player gets the same bytes
    // whichever quality it picks.
    service.serveFile("/v/.*", MediaFixtures::read(home.path() / "clip.mp4"),
                      FakeService::FileOptions().withType("video/mp4"));
    answerVideos(json::array({{{"resource_id", "v41"},
                               {"resource_type", 2},
                               {"resource_name", "Brown bear cartoon"},
                               {"is_visible", 1},
                               {"mvs_video_info",
                                {{"video_play_url",
                                  {{"f10", service.url("/v/clip-10.mp4")},
                                   {"f30", service.url("/v/clip-30.mp4")}}}}}}}));
    service.on("GET", "/syw/v2/courses/c9/sections/s1/practices",
               FakeAnswer::json({{"items", json::array()}}));
  }
  // Without this the hook would go on holding a lambda over a destroyed fixture.
  ~VideosFixture() { YQScreenMakers::displayedScreen() = nullptr; }
  using FakeService = platform::testing::FakeService;
  void answerVideos(const json& items) {
    service.on("GET", "/syw/v2/courses/c9/sections/s1/resources/2",
               FakeAnswer::json({{"items", items}}));
  }
  std::shared_ptr<YQVideoPlayerViewController> screen() {
    return presentedAs<YQVideoPlayerViewController>();
  }
};
}  // namespace

TEST(CoursePageVideos, TheButtonPresentsTheVideosScreenAtOnceAndFillsItWithTheSectionsVideos) {
  VideosFixture f;
  f.open();
  f.advance(1);  // past the first play
  auto button = f.sectionPage(0)->videosButton();
  ASSERT_TRUE(f.driver.tap(button));
  // The button stays disabled while the list is on its way, so a second tap cannot present a
  // second screen. It is enabled again once the answer is in.
  EXPECT_FALSE(button->isEnabled());
  auto screen = f.screen();
  ASSERT_TRUE(screen) << "presented before the list arrives";
  EXPECT_TRUE(screen->playerItems().empty());
  EXPECT_EQ(screen->sourceFrom(), YQVideoPlayerViewController::kFromCoursePage);
  EXPECT_TRUE(screen->isPresented());
  EXPECT_EQ(screen->nextAutoSwitchProgress(), Steps::kPractice);
  EXPECT_EQ(screen->bookname(), "Brown Bear, Brown Bear");
  EXPECT_EQ(screen->isbn_id(), "77");
  EXPECT_EQ(screen->buyUrl(), "https://shop.example/book/77");
  // The cast turns the page into its delegate base first, since a base subobject may lie at
  // another address than the page itself.
  EXPECT_EQ(screen->delegate().get(),
            static_cast<YQVideoPlayerViewControllerDelegate*>(f.page.get()));
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kVideos);
  f.advance(1);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(f.page->videoPlayerVC(), screen);
  ASSERT_EQ(screen->playerItems().size(), 1u);
  EXPECT_EQ(screen->playerItems()[0]->content_id, "v41");
}

TEST(CoursePageVideos, AFailedListClosesTheScreen) {
  VideosFixture f;
  // The fixture's constructor has already given this route a good answer, and this one must take
  // its place before the button's action asks for the list.
  f.service.on("GET", "/syw/v2/courses/c9/sections/s1/resources/2", FakeAnswer::empty(500));
  f.open();
  f.advance(1);
  f.page->videosAction(nullptr);
  ASSERT_TRUE(f.screen());
  f.advance(2);
  EXPECT_FALSE(f.nav->presentedViewController());
}

TEST(CoursePageVideos, TheLastVideosEndIsWrittenAndItsCountdownOpensThePractice) {
  VideosFixture f;
  f.open();
  f.advance(1);
  f.page->videosAction(nullptr);
  f.advance(1);
  auto screen = f.screen();
  ASSERT_TRUE(screen);
  // The item loads on its own through the main queue, so the test waits for its real state instead
  // of a fixed time. Player and item can still be null in the first rounds, hence the checks
  // before the status is read.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    auto p = screen->videoPlayer();
    return p && p->player() && p->playerItem() &&
           p->playerItem()->status.get() == platform::PlayerItem::Status::ReadyToPlay;
  }));
  // Ends the item directly, so the test need not play the clip through.
  MediaControls::endItem(*screen->videoPlayer()->player());
  f.settle();
  // The duration of 2 is the length of the clip written by the fixture.
  EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s1/resources/v41"),
            (json{{"duration", 2}}));
  // Steps of half a second, at most 20 of them, give the countdown up to ten seconds and stop as
  // soon as the practice exists.
  for (int i = 0; i < 20 && !f.page->testVC(); ++i) f.advance(0.5);
  ASSERT_TRUE(f.page->testVC());
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kPractice);
  f.advance(1);
  EXPECT_EQ(f.presentedAs<YQCourseTestViewController>(), f.page->testVC());
}
