#include <gtest/gtest.h>

#include "account/YQBabyProfileViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQBabyModel.h"
#include "user/YQUserViewController.h"

namespace {

TEST(YQUserViewControllerTest, ListsTheStoredChildrenAndOpensAProfile) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::testing::FakeService service;
  YQGlobalConfig::setProductionMode(false);
  platform::Config::shared().set("service.test", service.baseURL());
  auto tom = YQBabyModel::fromJSON({{"baby_id", "1"}, {"name", "Tom"}});
  YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{tom});

  auto user = std::make_shared<YQUserViewController>(YQTableViewStyle::Grouped);
  auto nav = platform::NavigationController::make(user);
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  driver.settle();
  EXPECT_TRUE(driver.findText("Tom"));

  // A child added later shows after the reload.
  auto mia = YQBabyModel::fromJSON({{"baby_id", "2"}, {"name", "Mia"}});
  YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{tom, mia});
  user->reloadBabyData();
  driver.settle();
  ASSERT_TRUE(driver.findText("Mia"));
  ASSERT_EQ(driver.findAll({.text = "查看信息"}).size(), 2u);

  auto miaRow = driver.findText("Mia")->superview();
  ASSERT_TRUE(driver.tap(driver.findText("查看信息", miaRow)));
  driver.advance(1);
  auto profile = std::dynamic_pointer_cast<YQBabyProfileViewController>(nav->topViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->babyModel()->baby_id, "2");
  EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
  service.stop();
  platform::MainQueue::shared().runUntil([] { return false; }, 0.3);
}

}  // namespace
