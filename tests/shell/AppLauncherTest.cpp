#include <gtest/gtest.h>

#include <sstream>

#include "account/YQLogin_RegisterViewController.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/NetworkActivity.h"
#include "platform/services/PushClient.h"
#include "platform/services/RecordingPushClient.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ScrollView.h"
#include "shell/AppDelegate.h"
#include "shell/YQAppLauncher.h"
#include "shell/YQLanuchGuideViewController.h"
#include "shell/YQMainViewController.h"

namespace {

// The program's launcher on a fresh home folder: the first screen is the launch guide.
struct LauncherWorld {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  YQAppLauncher launcher;

  LauncherWorld() {
    platform::Config::shared().set("service.production", service.baseURL());
    platform::Config::shared().set("service.test", service.baseURL());
    platform::PushClient::install(std::make_shared<platform::RecordingPushClient>());
    platform::SocialShareClient::install(std::make_shared<platform::RecordingSocialShareClient>());
    YQMainViewController::services() = {};
    launcher.launch();
  }
  ~LauncherWorld() {
    // The patch-update queries of the launch are answered before the service goes.
    platform::MainQueue::shared().runUntil(
        [] { return !platform::NetworkActivity::isIndicatorVisible(); });
  }
  bool run(const std::string& line) {
    std::string error;
    return launcher.execute(line, error);
  }
};

TEST(YQAppLauncher, SwipesThroughTheGuideAndTapsItsButtonByImageName) {
  LauncherWorld world;
  auto guide = std::dynamic_pointer_cast<YQLanuchGuideViewController>(
      world.launcher.delegate()->currentDisplayController());
  ASSERT_TRUE(guide);
  std::string error;
  EXPECT_FALSE(world.launcher.execute("tap other-launch-guide-button", error));
  EXPECT_NE(error.find("off screen"), std::string::npos) << error;
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(world.run("swipe left")) << page;
    EXPECT_DOUBLE_EQ(guide->scrollView()->contentOffset().x, 375.0 * page);
  }
  ASSERT_TRUE(world.run("swipe right"));
  EXPECT_DOUBLE_EQ(guide->scrollView()->contentOffset().x, 750);
  ASSERT_TRUE(world.run("swipe left"));
  ASSERT_TRUE(world.run("tap other-launch-guide-button"));
  world.driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<YQLogin_RegisterViewController>(
      world.launcher.delegate()->currentDisplayController()));
}

TEST(YQAppLauncher, CommandsThatCannotBeDoneSaySo) {
  LauncherWorld world;
  for (const char* line : {"swipe sideways", "tap 没有这个", "frobnicate", "wait soon"}) {
    std::string error;
    EXPECT_FALSE(world.launcher.execute(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  std::istringstream in("dump\nbogus\n");
  std::ostringstream out;
  world.launcher.interact(in, out);
  EXPECT_NE(out.str().find("YQLanuchGuideViewController"), std::string::npos);
  EXPECT_NE(out.str().find("syw: unknown command \"bogus\""), std::string::npos);
}

}  // namespace
