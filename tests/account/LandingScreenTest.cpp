/*
 * Puts the opening sign-in screen into a simulated app world and checks what it shows, where it
 * sits and how the navigation bar behaves around it. Installed outside applications are set on the
 * world's share client before the screen is shown, and the screen then offers one button for each
 * of them. Positions are read back from the frames after the world has shown the screen.
 * Navigation is driven by taps on visible text, with the world's clock moved on so that a
 * transition can finish before the next check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AccountTestWorld.h"
#include "account/YQLoginViewController.h"
#include "account/YQLogin_RegisterViewController.h"
#include "account/YQRegisterViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using accounttest::AccountWorld;
using App = platform::SocialShareClient::App;

namespace {

// One row of the button table. Both lists need the same length, and centres runs in the order the
// screen returns its buttons, so index i in one belongs to button i in the other.
struct LandingCase {
  const char* name;
  std::vector<App> installed;
  // Centre x of each shown outside-account button, relative to the view's centre.
  std::vector<double> centres;
};

class LandingScreenTest : public ::testing::TestWithParam<LandingCase> {
 protected:
  std::shared_ptr<YQLogin_RegisterViewController> showLanding() {
    landing = std::make_shared<YQLogin_RegisterViewController>();
    world.show(landing);
    return landing;
  }
  AccountWorld world;
  std::shared_ptr<YQLogin_RegisterViewController> landing;
};

TEST_P(LandingScreenTest, ShowsTheButtonsOfTheInstalledApplications) {
  const auto& c = GetParam();
  for (App app : c.installed) world.social->setInstalled(app, true);
  showLanding();
  const auto buttons = landing->snsButtons();
  // Fatal on purpose: the loop below indexes centres by button position, so more buttons than
  // expected would read past its end.
  ASSERT_EQ(buttons.size(), c.centres.size());
  const double middle = landing->view()->bounds().size.width / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_TRUE(buttons[i]->superview() == landing->view()) << i;
    const auto frame = buttons[i]->frame();
    // Compares centres rather than left edges. With two buttons the centres are at -60 and 60, so
    // 44-point images leave 120 - 44 = 76 points between them.
    EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2 - middle, c.centres[i]) << i;
    EXPECT_DOUBLE_EQ(landing->view()->bounds().size.height - (frame.origin.y + frame.size.height),
                     60);
  }
  // Looks for the images in both directions: an installed application's image must be present and
  // the image of one that is not installed must be absent. The button count alone would not notice
  // a wrong picture.
  const std::pair<App, const char*> images[] = {
      {App::WeChat, "login-wechat"}, {App::QQ, "login-qq"}, {App::Weibo, "login-weibo"}};
  for (const auto& [app, image] : images) {
    const bool installed =
        std::find(c.installed.begin(), c.installed.end(), app) != c.installed.end();
    EXPECT_EQ(world.driver.findImage(image) != nullptr, installed) << image;
  }
  EXPECT_NE(world.driver.findText("登录"), nullptr);
  EXPECT_NE(world.driver.findText("注册"), nullptr);
}

// The buttons' images are 44 points wide: with three, the outer ones sit 50 from the middle one.
INSTANTIATE_TEST_SUITE_P(
    ByInstalledApplications, LandingScreenTest,
    ::testing::Values(LandingCase{"none", {}, {}}, LandingCase{"wechat", {App::WeChat}, {0}},
                      LandingCase{"wechatAndWeibo", {App::WeChat, App::Weibo}, {-60, 60}},
                      LandingCase{"qqAndWeibo", {App::QQ, App::Weibo}, {-60, 60}},
                      LandingCase{"all", {App::WeChat, App::QQ, App::Weibo}, {-94, 0, 94}}),
    [](const auto& info) { return std::string(info.param.name); });

class LandingBehaviourTest : public ::testing::Test {
 protected:
  AccountWorld world;
};

// The sizes 749 and 750 sit on either side of the switch: 749 still gives a gap of 70, while 750
// already gives 120. The other measures stay the same at all four widths.
TEST_F(LandingBehaviourTest, LoginButtonSitsFurtherBelowTheLogoOnWideScreens) {
  for (double width : {375.0, 749.0, 750.0, 1024.0}) {
    platform::Display::main().setSize({width, 1334});
    // The window takes its size from the display, so the display is resized first and a new window
    // is made for each width. A window kept from the previous round would still have the old
    // bounds.
    world.window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    auto landing = std::make_shared<YQLogin_RegisterViewController>();
    world.show(landing);
    const auto logo = landing->logoView()->frame();
    const auto login = landing->loginButton()->frame();
    EXPECT_DOUBLE_EQ(login.origin.y - (logo.origin.y + logo.size.height), width < 750 ? 70 : 120)
        << width;
    EXPECT_DOUBLE_EQ(logo.origin.y, 87);
    EXPECT_DOUBLE_EQ(login.origin.x, 20);
    EXPECT_DOUBLE_EQ(login.size.height, 50);
    EXPECT_DOUBLE_EQ(landing->registerButton()->frame().origin.y - (login.origin.y + 50), 31);
  }
}

TEST_F(LandingBehaviourTest, PushedScreensShowTheBarAndComingBackHidesItAgain) {
  auto landing = std::make_shared<YQLogin_RegisterViewController>();
  auto nav = world.show(landing);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(world.statistics->events().back(), "begin account.home");

  ASSERT_TRUE(world.driver.tap("登录"));
  // Gives the push time to finish before the top screen and the bar are examined.
  world.driver.advance(1);
  EXPECT_TRUE(world.topAs<YQLoginViewController>());
  EXPECT_FALSE(nav->isNavigationBarHidden());

  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  EXPECT_EQ(world.top(), landing);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  const auto& events = world.statistics->events();
  // The start event is logged twice, once for the first showing and once for the return, while the
  // end event is logged once, when the login screen covered this one.
  EXPECT_EQ(std::count(events.begin(), events.end(), "begin account.home"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "end account.home"), 1);

  ASSERT_TRUE(world.driver.tap("注册"));
  world.driver.advance(1);
  EXPECT_TRUE(world.topAs<YQRegisterViewController>());
}

}  // namespace
