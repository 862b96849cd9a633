#include <gtest/gtest.h>

#include "course/YQClassroomCoursePageViewController.h"
#include "course/YQCoursePracticeLauncher.h"
#include "coursetest/YQCourseTestCompleteView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQBabyModel.h"
#include "service/YQAccessToken.h"

namespace {
using platform::testing::FakeAnswer;

struct PageWorld {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<YQClassroomCoursePageViewController> page;

  explicit PageWorld(int form) {
    platform::Config::shared().set("service.test", service.baseURL());
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId(std::string("u1"));
    YQAccessToken::manager().save(std::string("tok"));
    service.on("GET", "/syw/v2/courses/c9/sections",
               FakeAnswer::json({{"items", {{{"section_id", "s1"}}, {{"section_id", "s2"}}}}}));
    service.on("GET", "/syw/v2/courses/c9/sections/s1/practices",
               FakeAnswer::json({{"items",
                                  {{{"practice_id", "p1"},
                                    {"practice_name", "选一选"},
                                    {"practice_type", 4},
                                    {"images", {{{"question", "?"}}, {{"question", "?"}}}}}}}}));
    page = std::make_shared<YQClassroomCoursePageViewController>("c9", form);
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(platform::NavigationController::make(page));
    window->makeKeyAndVisible();
    driver.settle();
  }

  platform::ViewControllerPtr presented() {
    return page->navigationController()->presentedViewController();
  }

  std::shared_ptr<YQCourseTestViewController> runner() {
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(presented());
    if (!navigation || navigation->children().empty()) return nullptr;
    return std::dynamic_pointer_cast<YQCourseTestViewController>(navigation->children().front());
  }
};

TEST(YQCoursePracticeLauncher, ThePracticeButtonOpensTheFirstSectionsPractices) {
  PageWorld world(0);
  bool reported = false;
  YQGlobalConfig::setEnableDebug(true);
  platform::Log::setSink([&](platform::LogLevel, const std::string& line) {
    reported = reported || line == "update test score success";
  });
  YQGlobalConfig::setBabies(
      std::vector{YQBabyModel::fromJSON({{"baby_id", "b1"}, {"is_selected", "1"}})});
  ASSERT_TRUE(world.driver.tap("练习"));
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return world.runner() && world.runner()->testViewController(); }, 10));
  world.driver.advance(1);
  auto runner = world.runner();
  EXPECT_EQ(runner->relateCourseId(), "c9");
  EXPECT_EQ(runner->relateSectionId(), "s1");
  EXPECT_FALSE(runner->fromShare());
  EXPECT_EQ(runner->title(), "选一选");
  EXPECT_TRUE(world.driver.findText("1/2"));

  // The last practice ends; the card's button makes the page dismiss the runner.
  auto screen = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesViewController>(
      runner->testViewController());
  ASSERT_TRUE(screen);
  world.service.on("PUT", ".*", FakeAnswer::json({}));
  screen->delegate().lock()->selectOfImagesViewControllerDidEndTest(*screen, 80);
  world.driver.advance(0.3);
  ASSERT_TRUE(world.driver.tap("继续学习"));
  world.driver.advance(1);
  EXPECT_FALSE(world.presented());
  // The score report runs to its answer.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return reported; }, 10));
  platform::Log::setSink(nullptr);
}

TEST(YQCoursePracticeLauncher, ASharedCourseReportsNoScore) {
  PageWorld world(1);
  ASSERT_TRUE(world.driver.tap("练习"));
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return world.runner() != nullptr; }));
  EXPECT_TRUE(world.runner()->fromShare());
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return world.runner()->testViewController() != nullptr; }));
  world.driver.advance(1);
  world.runner()->backItem()->perform();
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.answerAlert("退出"));
  world.driver.advance(1);
  EXPECT_FALSE(world.presented());
}

}  // namespace
