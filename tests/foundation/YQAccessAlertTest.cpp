/*
 * Checks the alert that asks the user to allow access, by building it and running its action
 * handlers directly, without showing it. The shared application object records which URLs were
 * opened, and the tests read that record to tell what a button did. Because the record outlives a
 * test, the fixture clears it before and after each one.
 */
#include <gtest/gtest.h>

#include "foundation/YQAccessAlert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

namespace {

class YQAccessAlertTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Application::shared().resetForTesting(); }
  void TearDown() override { platform::Application::shared().resetForTesting(); }
};

TEST_F(YQAccessAlertTest, CancelRunsTheGivenStepAndSettingsOpensThePhonesSettings) {
  int cancelled = 0;
  auto alert = YQAccessAlert::make("请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。",
                                   [&cancelled] { ++cancelled; });
  EXPECT_EQ(alert->title(), "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
  ASSERT_EQ(alert->actions().size(), 2u);
  auto& cancel = *alert->actions()[0];
  auto& settings = *alert->actions()[1];
  EXPECT_EQ(cancel.title(), "取消");
  EXPECT_EQ(cancel.style(), platform::AlertActionStyle::Cancel);
  EXPECT_EQ(settings.title(), "设置");
  EXPECT_EQ(settings.style(), platform::AlertActionStyle::Default);

  // The handlers run in this order so the empty URL list proves that cancelling opens nothing. The
  // count still being 1 after the second handler proves that opening the settings does not also
  // cancel.
  cancel.runHandler();
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(platform::Application::shared().openedURLs().empty());

  settings.runHandler();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(platform::Application::shared().openedURLs(),
            (std::vector<std::string>{platform::Application::kOpenSettingsURL}));
}

TEST_F(YQAccessAlertTest, CancelWithoutAStepOnlyCloses) {
  auto alert = YQAccessAlert::make("请到“设置-隐私-麦克风”选项中，允许书芽屋访问你的麦克风。");
  alert->actions()[0]->runHandler();
  EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
}

}  // namespace
