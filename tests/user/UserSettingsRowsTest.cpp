/*
 * Tests two rows of the user settings screen: the mobile number row and the password row. The
 * fixture puts the screen at the root of a navigation stack in a visible window, and each test
 * taps a row by its text and looks at the top screen. The mobile row depends on the stored user,
 * so storeMobile() comes before the tap.
 */
#include <gtest/gtest.h>

#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQUserModel.h"
#include "user/YQUserViewController.h"

namespace {

class UserSettingsRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    user = std::make_shared<YQUserViewController>(YQTableViewStyle::Grouped);
    nav = platform::NavigationController::make(user);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
  }
  // Saves a user record with nothing but the number set, replacing the stored one. An empty
  // optional stands for a user without a number.
  void storeMobile(std::optional<std::string> mobile) {
    auto record = std::make_shared<YQUserModel>();
    record->mobile_phone = std::move(mobile);
    YQGlobalConfig::saveUser(record);
  }

  // Declared first, so the test home exists before anything that stores data and is removed last.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::WindowPtr window;
  std::shared_ptr<YQUserViewController> user;
  std::shared_ptr<platform::NavigationController> nav;
};

TEST_F(UserSettingsRowsTest, MobileRowOpensTheBindingOnlyWithoutAValidNumber) {
  // Both a missing number and one too short to be valid ("12345") must lead to the binding screen.
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>(), std::optional<std::string>("12345")}) {
    storeMobile(stored);
    ASSERT_TRUE(driver.tap("手机号"));
    driver.advance(1);
    auto bind = std::dynamic_pointer_cast<YQBindMobileViewController>(nav->topViewController());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->progress, 0);
    // Back to the settings screen, so the next round and the final tap start from the same place.
    ASSERT_TRUE(driver.goBack());
    driver.advance(1);
  }
  storeMobile("13800000000");
  ASSERT_TRUE(driver.tap("手机号"));
  driver.advance(1);
  // With a valid 11-digit number the tap leaves the settings screen on top.
  EXPECT_EQ(nav->topViewController(), user);
}

TEST_F(UserSettingsRowsTest, PasswordRowOpensThePasswordChange) {
  ASSERT_TRUE(driver.tap("修改密码"));
  driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<YQChangePasswodViewController>(nav->topViewController()));
}

}  // namespace
