/*
 * Follows the audio step of a course page from its start to whatever comes after it. The fixture
 * lists a four-second MP3 for the first section and serves it from the local service, and a test
 * opens the page, moves the clock past the first play and starts the step by button or by
 * audiosAction. The player screen is presented before its list arrives and is filled or closed by
 * the answer. When its item ends, the page opens the practice, or the course report comes up if
 * nothing follows. Playback runs on real media, so tests wait for it on the main queue and use the
 * clock for delays.
 */
#include <gtest/gtest.h>

#include "CoursePageFixture.h"
#include "course/YQClassroomCourseReportViewController.h"
#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQMusicPlayerViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;
using Steps = YQCourseSteps;

namespace {
// Course "c9" whose first section lists its video, audios and practice, with one short audio
// served by the local service.
struct AudioFixture : CoursePageFixture {
  // Runs before open(), so the sort and the answers are in place when the page asks for them.
  // Listing "practice" after "audio" is what makes the practice the step that follows the audios.
  AudioFixture() {
    // The shell's display rule: the visible screen of the root navigation controller, which
    // is what the page presented.
    YQScreenMakers::displayedScreen() = [this] { return nav->visibleViewController(); };
    // 2048 shifted left by 20 is 2,147,483,648 bytes, or 2 GiB. The ULL suffix keeps the shift in
    // 64 bits, since the result does not fit a 32-bit int.
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    const auto file = home.path() / "song.mp3";
    MediaFixtures::writeMp3(file, 4);
    // The path is a pattern, so its dot is escaped, with the backslash doubled for the C++ string.
    service.serveFile("/audio/song\\.mp3", MediaFixtures::read(file));
    sections[0]["resource_sort"] = {"video", "audio", "practice"};
    answerAudios(json::array({{{"resource_id", "a31"},
                               {"resource_type", 3},
                               {"resource_name", "Brown bear song"},
                               {"audio_url", service.url("/audio/song.mp3")},
                               {"duration", "00:04"},
                               {"is_visible", 1}}}));
    // An empty list is enough here, because the tests look at whether the practice runner opens
    // and not at what it holds.
    service.on("GET", "/syw/v2/courses/c9/sections/s1/practices",
               FakeAnswer::json({{"items", json::array()}}));
  }
  // The rule is static and its lambda captures this fixture, so it must be cleared before the
  // navigation controller goes away. A destructor body runs before the base class is destroyed,
  // which gives that order.
  ~AudioFixture() { YQScreenMakers::displayedScreen() = nullptr; }
  // The constructor installs a list with one audio. A test that needs another list calls this
  // again before the step starts.
  void answerAudios(const json& items) {
    service.on("GET", "/syw/v2/courses/c9/sections/s1/resources/3",
               FakeAnswer::json({{"items", items}}));
  }
  std::shared_ptr<YQMusicPlayerViewController> screen() {
    return presentedAs<YQMusicPlayerViewController>();
  }
};
}  // namespace

TEST(CoursePageAudios, TheButtonPresentsTheAudioScreenAtOnceAndFillsItWithTheSectionsAudios) {
  AudioFixture f;
  f.open();
  f.advance(1);  // past the first play
  auto button = f.sectionPage(0)->audiosButton();
  ASSERT_TRUE(f.driver.tap(button));
  // The button stays off from the tap until the clock moves on, so a second tap in between cannot
  // start the step again.
  EXPECT_FALSE(button->isEnabled());
  auto screen = f.screen();
  ASSERT_TRUE(screen) << "presented before the list arrives";
  EXPECT_TRUE(screen->playerItems().empty());
  EXPECT_EQ(screen->sourceFrom(), YQMusicPlayerViewController::kSourceCoursePage);
  EXPECT_TRUE(screen->isPresented());
  EXPECT_EQ(screen->nextAutoSwitchProgress(), Steps::kPractice);
  EXPECT_EQ(screen->bookname(), "Brown Bear, Brown Bear");
  EXPECT_EQ(screen->isbn_id(), "77");
  EXPECT_EQ(screen->buyUrl(), "https://shop.example/book/77");
  // The delegate is a weak pointer, hence lock(). The page is cast to the interface first, because
  // a base class pointer can differ from the address of the whole object.
  EXPECT_EQ(screen->delegate().lock().get(),
            static_cast<YQMusicPlayerViewControllerDelegate*>(f.page.get()));
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kAudios);
  f.advance(1);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(f.page->musicPlayerVC(), screen);
  ASSERT_EQ(screen->playerItems().size(), 1u);
  EXPECT_EQ(screen->playerItems()[0]->content_id, "a31");
  EXPECT_EQ(screen->playerItems()[0]->title, "Brown bear song");
}

TEST(CoursePageAudios, AnEmptyListClosesTheScreen) {
  AudioFixture f;
  f.answerAudios(json::array());
  f.open();
  f.advance(1);
  // Calls the action directly with no sender, so no button has to be found or enabled.
  f.page->audiosAction(nullptr);
  ASSERT_TRUE(f.screen());
  f.advance(2);
  EXPECT_FALSE(f.nav->presentedViewController());
}

TEST(CoursePageAudios, PausesAreWrittenAndTheCountdownOpensThePracticeAfterTheScreenCloses) {
  AudioFixture f;
  f.open();
  f.advance(1);
  f.page->audiosAction(nullptr);
  f.advance(1);
  auto screen = f.screen();
  ASSERT_TRUE(screen);
  // The current player can still be null while the item loads, so the condition checks it before
  // asking whether it plays.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    const auto& player = screen->currentPlayer();
    return player && player->isPlaying();
  }));
  // The item ends: its length is written, the screen counts down to the practice, closes
  // itself, and the page opens the practice.
  MediaControls::endItem(*screen->currentPlayer()->avPlayer());
  f.settle();
  // The 4 is the length of the MP3 in seconds, written under the audio's own id.
  EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s1/resources/a31"),
            (json{{"duration", 4}}));
  // Gives the countdown up to 20 steps of 0.5 s, 10 s in all, and stops at the first step that
  // finds a runner. The test therefore does not depend on the exact length of the countdown.
  for (int i = 0; i < 20 && !f.page->testVC(); ++i) f.advance(0.5);
  ASSERT_TRUE(f.page->testVC());
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kPractice);
  f.advance(1);
  EXPECT_EQ(f.presentedAs<YQCourseTestViewController>(), f.page->testVC());
}

TEST(CoursePageAudios, WithNothingAfterItTheScreenShowsADueReport) {
  AudioFixture f;
  f.course = courseAnswer(2, 2);
  f.sections[0]["resource_sort"] = {"video", "audio"};
  // With the second section gone and "audio" last in the sort, neither a kind nor a section
  // follows, so the next step is kNothing. The course still counts two of two sections complete,
  // which makes the report due.
  f.sections.erase(1);
  f.open();
  f.advance(1);
  f.page->audiosAction(nullptr);
  EXPECT_EQ(f.screen()->nextAutoSwitchProgress(), Steps::kNothing);
  f.advance(1);
  auto screen = f.screen();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    const auto& player = screen->currentPlayer();
    return player && player->isPlaying();
  }));
  MediaControls::endItem(*screen->currentPlayer()->avPlayer());
  f.advance(2);
  EXPECT_TRUE(f.presentedAs<YQClassroomCourseReportViewController>());
  EXPECT_TRUE(f.page->hadShowCourseReport());
}
