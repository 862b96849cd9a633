// The application launched against the sample service, as scripts/run runs it: a fresh home
// reaches the launch guide without a network error, and a signed-in sample user reaches the
// main tab screen with the profile and the sample children loaded.
#include "SampleServiceWorld.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/ServiceAnswers.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"
#include "shell/YQAppLauncher.h"

namespace servertest {
namespace {

class LaunchAgainstServiceTest : public SampleServiceWorld {};

TEST_F(LaunchAgainstServiceTest, FreshHomeShowsTheLaunchGuideWithoutANetworkError) {
  YQAppLauncher launcher;
  launcher.launch();
  launcher.settle();
  const std::string screen = launcher.dump();
  EXPECT_NE(screen.find("YQLanuchGuideViewController"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("网络连接中断"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("请求超时"), std::string::npos) << screen;
  EXPECT_TRUE(platform::testing::ServiceAnswers::wait(60));
}

TEST_F(LaunchAgainstServiceTest, SignedInSampleUserSeesTheMainTabScreenWithTheSampleChildren) {
  ASSERT_TRUE(signIn().contains("token"));
  // Not the first launch of this build: no launch guide.
  platform::UserDefaults::standard().setString("com.syw.appVersion", "1.0.0");
  YQAppLauncher launcher;
  launcher.launch();
  const bool loaded = platform::MainQueue::shared().runUntil(
      [] {
        auto babies = YQGlobalConfig::getbabies();
        return babies && babies->size() == 2 && YQGlobalConfig::user() != nullptr;
      },
      20);
  ASSERT_TRUE(loaded);
  launcher.settle();
  const std::string screen = launcher.dump();
  EXPECT_NE(screen.find("YQMainViewController"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("网络连接中断"), std::string::npos) << screen;
  EXPECT_EQ(YQGlobalConfig::user()->user_name, kUserName);
  EXPECT_EQ((*YQGlobalConfig::getbabies())[0]->name, "Tom");
  // The screens' calls answered before they go: a call still out at the end holds its request
  // and its screen to the end of the process (a leak report on a loaded machine).
  EXPECT_TRUE(platform::testing::ServiceAnswers::wait(60));
}

}  // namespace
}  // namespace servertest
