/*
 * Runs the launch-time version check against a local fake service and examines what the user sees
 * and what gets stored. A VersionWorld prepares the configuration, a canned answer and a window.
 * Its launchCheck resets the shared manager, starts one query, then waits until the answer is
 * handled and any alert has appeared. Tests set the date and the answer before that call, and
 * afterwards read the visible alert, the stored day and the opened URLs. The manager is shared by
 * the whole process, so a new world and each simulated launch reset it first.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/Config.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/YQVersionManager.h"
#include "shell/YQVersionText.h"

namespace {
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

// Parts between the dots compare as numbers: as plain text "2.10" would sort before "2.9". A
// missing server version counts as not newer.
TEST(YQVersionManager, ComparesVersionsNumericallyAfterDroppingEdgeLetters) {
  struct Case {
    std::string server, local;
    bool newer;
  };
  const std::vector<Case> cases = {
      {"2.3", "2.3", false},  {"2.10", "2.9", true}, {"2.9", "2.10", false},
      {"2.3.1", "2.3", true}, {"2.4", "2.3", true},  {"", "2.3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YQVersionManager::isNewVersionWithServerVersion(c.server, c.local), c.newer)
        << c.server << " vs " << c.local;
  }
  EXPECT_EQ(YQVersionText::stripLetters("2.3b"), "2.3");
  EXPECT_EQ(YQVersionText::stripLetters("v2.3"), "2.3");
  EXPECT_EQ(YQVersionText::stripLetters("2.b3"), "2.b3");
}

// A running application with a root screen, the service on 127.0.0.1 and a settable date.
struct VersionWorld {
  // Members are built in this order and destroyed in reverse, so home is there before the service
  // and the driver and outlives both.
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  // Raised in the service's handler and polled by the tests; atomic keeps that well defined even
  // if the handler runs on another thread.
  std::atomic<int> queries = 0;
  // The handler reads answer and status at each request, so a test can replace them after
  // construction, as long as it does so before the check.
  nlohmann::json answer = {
      {"version", "2.10"}, {"version_desc", "新的绘本\n更快的课程"}, {"is_force", "1"}};
  int status = 200;

  VersionWorld() {
    auto& config = platform::Config::shared();
    // Both addresses lead to the fake service, so the query reaches it in either mode.
    config.set("service.production", service.baseURL());
    config.set("service.test", service.baseURL());
    // The trailing letter is dropped before comparing: the default answer 2.10 is newer than 2.9,
    // while an answer of 2.9 counts as the same version.
    config.set("bundle.shortVersion", "2.9b");
    platform::Dates::setTimeZone("Asia/Shanghai");
    service.on("GET", "/syw/v2/app/versions", [this](const RecordedRequest&) {
      ++queries;
      return FakeAnswer::json(answer, status);
    });
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    driver.settle();
    YQVersionManager::sharedManager().resetForTesting();
  }
  // The zone is set through a static call and would otherwise stay in force for tests that run
  // later.
  ~VersionWorld() { platform::Dates::setTimeZone(""); }

  // A launch's check: the query, its answer, and the alert it may queue.
  void launchCheck() {
    YQVersionManager::sharedManager().resetForTesting();
    // Taken before the check starts, so a second launch in the same world waits for a new query:
    // with one already counted, it waits for the second.
    int before = queries;
    YQVersionManager::sharedManager().checkLatestVersion();
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return queries > before; }));
    settleAnswers();
  }
  // Waits until no call waits for its answer, then lets queued alerts appear.
  void settleAnswers() {
    auto& queue = platform::MainQueue::shared();
    // The condition is never true, so the queue runs for the full 0.1. Without this, the next wait
    // could end at once if the indicator is not yet up.
    queue.runUntil([] { return false; }, 0.1);
    queue.runUntil([] { return !platform::NetworkActivity::isIndicatorVisible(); });
    driver.advance(1);
  }
  std::optional<std::string> storedDay() {
    return platform::UserDefaults::standard().stringForKey(YQVersionManager::kShownDateKey);
  }
};

TEST(YQVersionManager, NewerVersionShowsTheAlertAndUpdateOpensTheStore) {
  VersionWorld world;
  platform::Dates::setNow(*platform::Dates::parse("2026-12-14 10:00", "yyyy-MM-dd HH:mm"));
  world.launchCheck();
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "发现书芽屋 v2.10新版");
  ASSERT_TRUE(alert->attributedMessage());
  EXPECT_EQ(alert->attributedMessage()->string(), "新的绘本\n更快的课程");
  auto attributes = alert->attributedMessage()->attributesAt(0);
  ASSERT_TRUE(attributes.paragraphStyle);
  EXPECT_EQ(attributes.paragraphStyle->alignment, platform::TextAlignment::Left);
  // `is_force` changes nothing: both actions, in this order.
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title(), "暂不升级");
  EXPECT_EQ(alert->actions()[0]->style(), platform::AlertActionStyle::Cancel);
  EXPECT_EQ(alert->actions()[1]->title(), "立即升级");
  EXPECT_EQ(alert->actions()[1]->style(), platform::AlertActionStyle::Default);
  // The day is already stored while the alert is still unanswered, so either button leaves it
  // recorded.
  EXPECT_EQ(world.storedDay(), "26-12-14");

  EXPECT_TRUE(world.driver.answerAlert("立即升级"));
  // The store opens with a delay: nothing after 0.1, one URL after 0.2 in total.
  world.driver.advance(0.1);
  EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
  world.driver.advance(0.1);
  ASSERT_EQ(platform::Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedURLs()[0],
            "https://apps.store.example/cn/app/syw/id1000000001");
}

TEST(YQVersionManager, AtMostOnceADayAsTheDeviceCountsDays) {
  VersionWorld world;
  // One minute before midnight; the third launch comes two minutes later, which shows that the
  // calendar day counts and not 24 elapsed hours.
  platform::Dates::setNow(*platform::Dates::parse("2026-12-14 23:59", "yyyy-MM-dd HH:mm"));
  world.launchCheck();
  ASSERT_TRUE(world.driver.answerAlert("暂不升级"));
  world.driver.advance(1);
  EXPECT_TRUE(platform::Application::shared().openedURLs().empty());

  // A second launch the same day (the settings read again from the file): asked, not shown.
  world.home.restart();
  world.launchCheck();
  EXPECT_FALSE(world.driver.visibleAlert());
  EXPECT_EQ(world.storedDay(), "26-12-14");

  // After midnight the alert comes again.
  platform::Dates::setNow(*platform::Dates::parse("2026-12-15 00:01", "yyyy-MM-dd HH:mm"));
  world.launchCheck();
  EXPECT_TRUE(world.driver.visibleAlert());
  EXPECT_EQ(world.storedDay(), "26-12-15");
}

TEST(YQVersionManager, NoAlertAndNoDayRecordedWithoutANewerVersion) {
  struct Case {
    nlohmann::json answer;
    int status;
  };
  // In the last two cases 3.0 would be newer, so the failing status alone holds the alert back.
  const std::vector<Case> cases = {
      {{{"version", "2.9"}, {"version_desc", "x"}}, 200},  // same as "2.9b"
      {{{"version", "1.0"}}, 200},
      {{{"version_desc", "no version"}}, 200},
      {{{"version", "3.0"}}, 500},
      {{{"version", "3.0"}}, 404},
  };
  for (const auto& c : cases) {
    VersionWorld world;
    world.answer = c.answer;
    world.status = c.status;
    world.launchCheck();
    EXPECT_FALSE(world.driver.visibleAlert()) << c.answer.dump() << " " << c.status;
    EXPECT_FALSE(world.storedDay()) << c.answer.dump() << " " << c.status;
  }
}

TEST(YQVersionManager, OneCheckPerProcess) {
  VersionWorld world;
  world.status = 500;  // a failed query is not repeated either
  auto& manager = YQVersionManager::sharedManager();
  // Calls the manager directly, because launchCheck would reset it and so allow another query.
  manager.checkLatestVersion();
  manager.checkLatestVersion();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return world.queries > 0; }));
  world.settleAnswers();
  manager.checkLatestVersion();
  // Gives an unwanted second query time to arrive and be counted.
  world.settleAnswers();
  EXPECT_EQ(world.queries, 1);
}

}  // namespace
