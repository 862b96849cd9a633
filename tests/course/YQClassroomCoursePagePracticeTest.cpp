/*
 * Runs the practice step of a course page: opening the runner, ending or leaving it, and what is
 * reported to the service. The fixture answers the first section's practices with one practice of
 * two questions. A test opens the page, starts the step by button or by testAction, and waits on
 * the main queue where the runner loads its practice screen. The remaining cases cover a practice
 * opened before the first video, a shared course and a failed list.
 */
#include <gtest/gtest.h>

#include "CoursePageFixture.h"
#include "coursetest/YQCourseTestSelectOfImagesViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/BarButtonItem.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
// Course "c9" whose first section has one practice.
struct PracticeFixture : CoursePageFixture {
  PracticeFixture() {
    // The two entries in "images" are the two questions that the runner's "1/2" counts. An answer
    // registered later for the same path takes this one's place.
    service.on(
        "GET", "/syw/v2/courses/c9/sections/s1/practices",
        FakeAnswer::json(
            {{"items",
              {{{"practice_id", "p1"},
                {"practice_name", "选一选"},
                {"practice_type", 4},
                {"images",
                 {{{"question", "?"}, {"options", {{{"image", "http://127.0.0.1:1/p.png"}}}}},
                  {{"question", "?"},
                   {"options", {{{"image", "http://127.0.0.1:1/p.png"}}}}}}}}}}}));
  }
  std::shared_ptr<YQCourseTestViewController> runner() {
    return presentedAs<YQCourseTestViewController>();
  }
};
}  // namespace

TEST(CoursePagePractice, ThePracticeButtonOpensTheSectionsPracticesAtOnce) {
  PracticeFixture f;
  bool reported = false;
  YQGlobalConfig::setEnableDebug(true);
  // The log line is the test's signal that the score report was answered. The lambda refers to a
  // local variable, so the sink has to be removed before the test returns.
  platform::Log::setSink([&](platform::LogLevel, const std::string& line) {
    reported = reported || line == "update test score success";
  });
  f.open();
  f.advance(1);  // past the first play
  auto button = f.sectionPage(0)->testButton();
  ASSERT_TRUE(f.driver.tap(button));
  EXPECT_FALSE(button->isEnabled()) << "disabled while the runner is presented";
  // The runner appears before its practice screen does, so the condition checks the runner first
  // and then its content.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return f.runner() && f.runner()->testViewController(); }, 10));
  f.advance(1);
  EXPECT_TRUE(button->isEnabled());
  auto runner = f.runner();
  EXPECT_EQ(runner, f.page->testVC());
  EXPECT_EQ(f.page->currentAutoProgress(), YQCourseSteps::kPractice);
  EXPECT_EQ(runner->relateCourseId(), "c9");
  EXPECT_EQ(runner->relateSectionId(), "s1");
  EXPECT_FALSE(runner->fromShare());
  EXPECT_EQ(runner->title(), "选一选");
  EXPECT_TRUE(f.driver.findText("1/2"));

  // The last practice ends; the card's button makes the page dismiss the runner.
  auto screen = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesViewController>(
      runner->testViewController());
  ASSERT_TRUE(screen);
  // Ends the practice the way its screen would, through the delegate with a score of 80, so the
  // two questions need not be played.
  screen->delegate().lock()->selectOfImagesViewControllerDidEndTest(*screen, 80);
  f.driver.advance(0.3);
  ASSERT_TRUE(f.driver.tap("继续学习"));
  f.advance(1);
  // Compares with the old runner instead of expecting nothing, since another screen may be
  // presented by now.
  EXPECT_NE(f.presented(), runner);
  // The score report runs to its answer.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return reported; }, 10));
  // From here on no log line can reach the local flag.
  platform::Log::setSink(nullptr);
  // One write in total: ending the practice must not send the section's completion twice.
  EXPECT_EQ(f.service.requests("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1").size(), 1u);
}

// A practice opened before the page's first video starts: the video does not start behind it.
TEST(CoursePagePractice, APracticeOpenedBeforeTheFirstPlayKeepsTheVideoStill) {
  PracticeFixture f;
  f.open();
  ASSERT_TRUE(f.driver.tap(f.sectionPage(0)->testButton()));
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return f.runner() != nullptr; }));
  // Two seconds take the clock well past the time at which the first play would have started.
  f.advance(2);
  auto player = f.sectionPage(0)->videoPlayer();
  // The player may not exist at all, which is fine. If it does, it must neither play nor be about
  // to.
  EXPECT_FALSE(player && (player->isPlaying.get() || player->isAutoPlaying()));
  EXPECT_EQ(f.page->currentAutoProgress(), YQCourseSteps::kPractice);
}

TEST(CoursePagePractice, ASharedCourseReportsNoScore) {
  PracticeFixture f;
  // Form 1 is a course opened from a shared link.
  f.open(1);
  ASSERT_TRUE(f.driver.tap(f.sectionPage(0)->testButton()));
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return f.runner() != nullptr; }));
  EXPECT_TRUE(f.runner()->fromShare());
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return f.runner()->testViewController() != nullptr; }));
  f.driver.advance(1);
  // Going back in a running practice raises an alert first, and the runner closes after that is
  // answered with "退出".
  f.runner()->backItem()->perform();
  f.driver.advance(1);
  ASSERT_TRUE(f.driver.answerAlert("退出"));
  f.advance(1);
  EXPECT_FALSE(f.nav->presentedViewController());
  // Covers writes of any kind, so neither a score nor a completion may have been sent.
  EXPECT_TRUE(f.writes().empty());
}

TEST(CoursePagePractice, AFailedPracticesAnswerLeavesTheRunnerEmpty) {
  PracticeFixture f;
  // Replaces the fixture's list with a failure before the page is opened.
  f.service.on("GET", "/syw/v2/courses/c9/sections/s1/practices", FakeAnswer::empty(500));
  f.open();
  f.advance(1);
  f.page->testAction(nullptr);
  f.advance(1);
  ASSERT_TRUE(f.runner());
  EXPECT_FALSE(f.runner()->testViewController());
  // The step counts as current from the moment it is opened, whether or not its list arrives.
  EXPECT_EQ(f.page->currentAutoProgress(), YQCourseSteps::kPractice);
}
