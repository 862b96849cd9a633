/*
 * Drives the practice runner the way a child's session would and checks the screen, the scores and
 * the requests it leaves behind. A CourseTestWorld opens the runner, reports progress or an end
 * score in the name of the current practice, and gives access to the fake service and the course
 * page. Ending a practice stores and reports its score and brings in the next one; ending the last
 * one puts up the card with the mean. Animations run on the driver's clock, so a test has to
 * advance it before checking what follows a slide or an alert. Requests arrive separately and are
 * waited for.
 */
#include <gtest/gtest.h>

#include "CourseTestWorld.h"
#include "coursetest/YQCourseTestCompleteView.h"
#include "platform/base/Crypto.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "service/YQClassroomApi.h"

namespace yq_course_test_view_controller_test {

namespace {
using coursetest::CourseTestWorld;
using Tests = records::RecordList<YQCourseTestModel>;

std::shared_ptr<YQCourseTestCompleteView> shownCard() { return CourseTestWorld::shownCard(); }

// The arguments of practice() are the type, the number of items, the id and the title. Type 2 is
// shown by the follow-read controller, 3 by the one for a single image and 4 by the one that holds
// a list, here with three entries.
TEST(YQCourseTestViewController, PracticesFollowOneAnotherWithSlides) {
  CourseTestWorld world;
  world.open();
  // Opened without a list, the runner has nothing to name or count yet, so title and label stay
  // empty until setTests().
  EXPECT_EQ(world.runner->title(), "");
  EXPECT_EQ(world.runner->progressLabel()->text(), "");
  world.runner->setTests(Tests{CourseTestWorld::practice(2, 2, "p1", "跟读"),
                               CourseTestWorld::practice(3, 1, "p2", "找一找"),
                               CourseTestWorld::practice(4, 3, "p3", "选一选")});
  // Layout has to run before the bounds are read. With a content width of zero the later check for
  // -width would hold without any slide, which is why the width is asserted first.
  world.driver.layout();
  const auto content = world.runner->contentView()->bounds();
  ASSERT_GT(content.size.width, 0);
  auto first = world.runner->testViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<YQCourseTestFollowReadViewController>(first));
  EXPECT_EQ(first->view()->frame(), content) << "the first practice comes without a slide";
  EXPECT_EQ(world.runner->title(), "跟读");
  EXPECT_EQ(world.runner->progressLabel()->text(), "1/2");

  world.end(90);
  auto second = world.runner->testViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<YQCourseTestSelectOfImageViewController>(second));
  EXPECT_EQ(world.runner->title(), "找一找");
  // The new practice slides over the content area while the old one leaves to the left.
  EXPECT_EQ(second->view()->frame(), content);
  // The frames already hold their final values while the slide is still running, so the end
  // positions can be checked before the clock moves.
  EXPECT_EQ(first->view()->frame().origin.x, -content.size.width);
  // After 0.25 s the old practice must still be attached, or it would vanish in the middle of its
  // slide. After 0.35 s in all it must be gone both as a child controller and as a view.
  world.driver.advance(0.25);
  EXPECT_EQ(first->parent(), world.runner);
  EXPECT_TRUE(first->view()->superview());
  world.driver.advance(0.1);
  EXPECT_FALSE(first->parent());
  EXPECT_FALSE(first->view()->superview());
  EXPECT_EQ(second->parent(), world.runner);

  world.end(80);
  auto third = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesViewController>(
      world.runner->testViewController());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->selectOfImages().size(), 3u);
  // The index counts from zero, so the third practice has index 2.
  EXPECT_EQ(world.runner->currentIndex(), 2);
  EXPECT_EQ(world.runner->testType(), 4);
}

TEST(YQCourseTestViewController, ProgressLabelAndBar) {
  CourseTestWorld world;
  world.open(Tests{CourseTestWorld::practice(4, 3), CourseTestWorld::practice(1, 0)});
  const auto& bar = world.runner->progressView();
  EXPECT_EQ(world.runner->progressLabel()->text(), "1/3");
  // The first of three items fills a third of the track. The tolerance absorbs rounding in the
  // division.
  EXPECT_NEAR(bar->progressLayer()->frame().size.width, bar->bounds().size.width / 3, 1e-9);
  EXPECT_EQ(bar->bounds().size.height, 8);
  EXPECT_EQ(bar->frame().origin.x, 12);
  EXPECT_EQ(bar->layer().cornerRadius(), 4);
  EXPECT_EQ(world.runner->progressLabel()->frame().origin.y, bar->frame().origin.y + 18);
  // Progress is passed as a zero-based item index: 2 becomes "3/3" and fills the whole track.
  world.progress(2);
  EXPECT_EQ(world.runner->progressLabel()->text(), "3/3");
  EXPECT_EQ(bar->progressLayer()->frame().size.width, bar->bounds().size.width);

  // A practice without items: 1/0 and the fill stays as it was.
  world.end(100);
  EXPECT_EQ(world.runner->progressLabel()->text(), "1/0");
  EXPECT_EQ(bar->progressLayer()->frame().size.width, bar->bounds().size.width);
  // Zero is accepted as a maximum, unlike a negative number, but no fraction can be formed from
  // it, so the fill keeps the full width left by "3/3".
  EXPECT_EQ(bar->maxValue(), 0);
}

// The fill is the track width times value over maximum: 300 * 1 / 4 = 75. A negative value or
// maximum is dropped and the earlier one kept. A value above the maximum is not capped, 300 * 6 /
// 4 = 450, and clipping keeps the excess from being drawn outside the track.
TEST(YQCourseTestViewController, ProgressViewIgnoresNegativeValuesAndOverflowsTheTrack) {
  CourseTestWorld world;
  auto bar = std::make_shared<YQCourseTestProgressView>();
  bar->setFrame({0, 0, 300, 8});
  bar->setMaxValue(4);
  bar->setValue(1);
  EXPECT_EQ(bar->progressLayer()->frame().size.width, 75);
  bar->setValue(-1);
  bar->setMaxValue(-3);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->maxValue(), 4);
  bar->setValue(6);
  EXPECT_EQ(bar->progressLayer()->frame().size.width, 450);
  EXPECT_TRUE(bar->clipsToBounds());
}

TEST(YQCourseTestViewController, MeansAreRoundedDown) {
  struct Case {
    std::vector<int> scores;
    std::int64_t mean;
  };
  // The first case divides evenly, 255 / 3 = 85; the second gives 155 / 2 = 77.5 and shows that
  // the half is cut off, not rounded up.
  for (const auto& c : std::vector<Case>{{{100, 80, 75}, 85}, {{100, 55}, 77}}) {
    CourseTestWorld world;
    Tests tests;
    for (std::size_t i = 0; i < c.scores.size(); ++i)
      tests.push_back(CourseTestWorld::practice(4, 1));
    world.open(tests);
    // The card appears once the last practice has ended, so it can be looked up only after this
    // loop.
    for (int score : c.scores) world.end(score);
    EXPECT_EQ(world.runner->meanScore(), c.mean);
    auto card = shownCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), std::to_string(c.mean) + "分");
  }
  // Without practices there is nothing to divide by, and the mean is 0.
  CourseTestWorld empty;
  empty.open();
  EXPECT_EQ(empty.runner->meanScore(), 0);
}

TEST(YQCourseTestViewController, EachScoreIsReportedWithTheChildAndTheToken) {
  CourseTestWorld world;
  world.open(Tests{CourseTestWorld::practice(4, 1, "p1"), CourseTestWorld::practice(2, 1, "p2")});
  world.end(100);
  world.end(55);
  // The requests reach the service outside the test's own calls, so both must have arrived before
  // they are listed and compared by position.
  ASSERT_TRUE(world.waitForRequests(2));
  auto puts = world.service.requests("PUT", ".*");
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].path, "/syw/v2/babies/b1/courses/c1/sections/s1/practices/p1");
  EXPECT_EQ(puts[0].json(), (nlohmann::json{{"score", 100}}));
  EXPECT_EQ(puts[1].path, "/syw/v2/babies/b1/courses/c1/sections/s1/practices/p2");
  EXPECT_EQ(puts[1].json(), (nlohmann::json{{"score", 55}}));
  EXPECT_EQ(puts[0].header("Authorization"), "YWAPI " + platform::Crypto::base64Encode("u1:tok"));
  // The score is also written into the runner's own list, from which the mean can be taken without
  // the service.
  EXPECT_EQ(*world.runner->tests()->at(1)->score, 55);
  // A request that has arrived is not yet answered. Both answers are awaited on the main queue
  // before the card is used.
  ASSERT_TRUE(
      platform::MainQueue::shared().runUntil([&] { return world.reportsAnswered() == 2; }, 10));

  // The card's button tells the course page once.
  auto card = shownCard();
  ASSERT_TRUE(card);
  world.driver.advance(0.3);
  world.driver.tap(card->button());
  EXPECT_EQ(world.page->ended, 1);
}

TEST(YQCourseTestViewController, NoReportFromASharedCourseOrWithoutAChild) {
  for (bool shared : {true, false}) {
    CourseTestWorld world;
    // Each pass has just one reason to stay silent: first the course is shared while a child
    // exists, then the course is not shared but the child is gone.
    if (!shared) YQGlobalConfig::removeAllBaby();
    world.open(Tests{CourseTestWorld::practice(4, 1), CourseTestWorld::practice(4, 1)}, shared);
    world.end(100);
    world.end(80);
    // A later request shows that nothing went before it.
    world.service.on("GET", "/probe", platform::testing::FakeAnswer::json({}));
    YQClassroomApi probe;
    bool answered = false;
    probe.getSectionTestOfCourse(std::string("c"), std::string("s"),
                                 [&](auto) { answered = true; });
    platform::MainQueue::shared().runUntil([&] { return answered; }, 10);
    EXPECT_TRUE(world.service.requests("PUT", ".*").empty());
    auto card = shownCard();
    ASSERT_TRUE(card);
    // Scores still count on the device when nothing is reported: (100 + 80) / 2 = 90.
    EXPECT_EQ(card->titleLabel()->text(), "90分");
  }
}

TEST(YQCourseTestViewController, ClosingAsksFirst) {
  CourseTestWorld world;
  world.open(Tests{CourseTestWorld::practice(4, 1), CourseTestWorld::practice(4, 1),
                   CourseTestWorld::practice(4, 1)});
  // Two of three practices are ended, so the runner is still in the middle of the course and no
  // card has taken over.
  world.end(100);
  world.end(100);
  ASSERT_TRUE(world.runner->backItem());
  EXPECT_EQ(world.runner->navigationItem()->leftBarButtonItem(), world.runner->backItem());
  world.runner->backItem()->perform();
  world.driver.advance(1);
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "\n确定退出当前练习？\n");
  ASSERT_TRUE(world.driver.answerAlert("不退出"));
  world.driver.advance(1);
  EXPECT_TRUE(world.root->presentedViewController());

  // The first answer kept the runner open; asking again must bring up a fresh alert.
  world.runner->backItem()->perform();
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.answerAlert("退出"));
  world.driver.advance(1);
  EXPECT_FALSE(world.root->presentedViewController());
  // Leaving early does not count as finishing the course, so the page is not told. The two scores
  // gained before that are still reported.
  EXPECT_EQ(world.page->ended, 0);
  ASSERT_TRUE(world.waitForRequests(2));
  EXPECT_EQ(world.service.requests("PUT", ".*").size(), 2u);
}

TEST(YQCourseTestViewController, ADeniedMicrophoneIsAnsweredByAnAlert) {
  CourseTestWorld world;
  // The status must be set before opening, because the runner checks it as the follow-read
  // practice comes up.
  platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Denied);
  world.open(Tests{CourseTestWorld::practice(2, 1)});
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "请到“设置-隐私-麦克风”选项中，允许书芽屋访问你的麦克风。");
  EXPECT_FALSE(alert->message());
  ASSERT_TRUE(world.driver.answerAlert("设置"));
  world.driver.advance(1);
  ASSERT_FALSE(platform::Application::shared().openedURLs().empty());
  EXPECT_EQ(platform::Application::shared().openedURLs().back(),
            platform::Application::kOpenSettingsURL);
  EXPECT_TRUE(world.root->presentedViewController()) << "the runner stays open";

  // Back from the settings, still denied: asked again.
  platform::NotificationCenter::defaultCenter().post(
      YQCourseTestViewController::kWillEnterForegroundNotification);
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.visibleAlert());
  ASSERT_TRUE(world.driver.answerAlert("取消"));
  world.driver.advance(1);
  EXPECT_FALSE(world.root->presentedViewController());
}

TEST(YQCourseTestViewController, AGrantedOrUndecidedMicrophoneShowsNothing) {
  for (auto status :
       {platform::AuthorizationStatus::NotDetermined, platform::AuthorizationStatus::Authorized}) {
    CourseTestWorld world;
    platform::Permissions::shared().setMicrophone(status);
    world.open(Tests{CourseTestWorld::practice(2, 1)});
    // The check on return runs here too and must stay just as quiet as the one at opening.
    platform::NotificationCenter::defaultCenter().post(
        YQCourseTestViewController::kWillEnterForegroundNotification);
    world.driver.advance(1);
    EXPECT_FALSE(world.driver.visibleAlert());
  }
}

TEST(YQCourseTestViewController, NoListAndAnUnknownTypeLeaveOnlyClosing) {
  CourseTestWorld world;
  world.open();
  world.runner->setTests(std::nullopt);
  EXPECT_FALSE(world.runner->testViewController());
  EXPECT_EQ(world.runner->progressLabel()->text(), "");
  EXPECT_TRUE(world.runner->contentView()->subviews().empty());

  world.runner->setTests(
      Tests{CourseTestWorld::practice(7, 2, "p7", "未知"), CourseTestWorld::practice(4, 1)});
  // Title and type come from the list entry, so they are set even though type 7 has no controller.
  // The runner stays on that entry and does not skip ahead to the known practice behind it.
  EXPECT_EQ(world.runner->title(), "未知");
  EXPECT_FALSE(world.runner->testViewController());
  EXPECT_TRUE(world.runner->contentView()->subviews().empty());
  EXPECT_EQ(world.runner->testType(), 7);
  world.driver.advance(1);
  EXPECT_TRUE(world.service.requests("PUT", ".*").empty());
}

TEST(YQCourseTestViewController, ARepeatedOrStrayEndCallIsIgnored) {
  CourseTestWorld world;
  world.open(Tests{CourseTestWorld::practice(4, 1, "p1"), CourseTestWorld::practice(4, 1, "p2"),
                   CourseTestWorld::practice(4, 1, "p3")});
  auto first = world.runner->testViewController();
  world.end(100);
  auto second = world.runner->testViewController();
  // The call comes from a controller that is no longer the current one. If it were obeyed, the
  // second practice would be ended with 10 and the index would move to 2.
  CourseTestWorld::endOf(first, 10);  // the first practice again
  EXPECT_EQ(world.runner->testViewController(), second);
  EXPECT_EQ(world.runner->currentIndex(), 1);
  CourseTestWorld::progressOf(first, 5);
  EXPECT_EQ(world.runner->progressLabel()->text(), "1/1");
  world.end(50);
  world.end(60);
  auto last = world.runner->testViewController();
  // The last practice is still the current controller, so comparing senders would not be enough to
  // reject this call. Obeyed, it would turn the 60 into 0, send a fourth report and could add a
  // second card.
  CourseTestWorld::endOf(last, 0);  // repeated after the last practice
  ASSERT_TRUE(world.waitForRequests(3));
  // The extra second gives a surplus request time to show up before the final count.
  world.driver.advance(1);
  EXPECT_EQ(world.service.requests("PUT", ".*").size(), 3u);
  EXPECT_EQ(*world.runner->tests()->at(0)->score, 100);
  EXPECT_EQ(*world.runner->tests()->at(2)->score, 60);
  // (100 + 50 + 60) / 3 = 70, so neither the stray 10 nor the repeated 0 went in.
  EXPECT_EQ(world.runner->meanScore(), 70);
  int cards = 0;
  for (const auto& window : platform::Application::shared().windows()) {
    for (const auto& view : window->subviews()) {
      cards += std::dynamic_pointer_cast<YQCourseTestCompleteView>(view) != nullptr;
    }
  }
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(last->parent(), world.runner) << "the last practice stays under the card";
}

}  // namespace

}  // namespace yq_course_test_view_controller_test
