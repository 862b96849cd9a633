/*
 * Walks the password reset and the account activation through their steps against a fake service.
 * A step is a screen with a progress number, and finishing one pushes the next with the values
 * gathered so far. Reset goes from phone number to code to new password and ends on the login
 * screen; activation starts at the code with a number already given and ends signed in. The
 * fixture answers all endpoints with success, so a test replaces only the answer it is about.
 * Steps must be waited for, because each push follows a service reply.
 */
#include <gtest/gtest.h>

#include "AccountStepSupport.h"
#include "account/YQActiveMobileViewController.h"
#include "account/YQForgetPasswordViewController.h"
#include "account/YQLoginViewController.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/LinkLabel.h"
#include "service/YQAccessToken.h"

using namespace accounttest;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// Used as the number in both flows, so the same value is expected in the reset request, the login
// request and the prefilled login field.
constexpr const char* kResetMobile = "13800138000";

class StepFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = world.service;
    s.on("GET", "/account/v1/is_sns_account", FakeAnswer::json({{"is_sns", 0}}));
    s.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "yes"}}));
    s.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}));
    s.on("POST", "/sms/v1/verify_code", FakeAnswer::json({{"result", "pass"}}));
    s.on("POST", "/account/v1/reset_password", FakeAnswer::json({{"message", "success"}}));
    s.on("POST", "/account/v1/login", FakeAnswer::json({{"user_id", "9"}, {"token", "t9"}}));
  }
  // The top screen may not be a step at all while a flow starts or ends, so it is checked for null
  // before its progress is read. The clock moves on even when the step was not reached, and the
  // result tells the caller which it was.
  bool waitForStep(int progress) {
    const bool reached =
        world.waitFor([&] { return topStep(world) && topStep(world)->progress == progress; });
    // Two seconds also outlast the one second for which the main button stays off after a tap, so
    // the caller can tap again straight away.
    world.driver.advance(2);  // the push and any message overlay
    return reached;
  }
  std::size_t codeRequests() { return world.service.requests("POST", "/sms/v1/codes").size(); }

  AccountWorld world;
};

// ---- Password reset

class PasswordResetTest : public StepFlowTest {
 protected:
  void SetUp() override {
    // Must be called explicitly, since this override hides the base version; without it the
    // endpoints would have no scripted answers.
    StepFlowTest::SetUp();
    first = std::make_shared<YQForgetPasswordViewController>();
    world.show(first);
  }
  // Goes through progress 0, the number, and 1, the code 123456, and stops at 2 with the password
  // field empty. The number and code typed here are what the reset request must contain later.
  void walkToPassword() {
    ASSERT_TRUE(world.driver.type(stepField(world), kResetMobile));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(waitForStep(1));
    ASSERT_TRUE(world.driver.type(stepField(world), "123456"));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(waitForStep(2));
  }
  std::shared_ptr<YQForgetPasswordViewController> first;
};

// A reset changes the password but does not sign in: the user lands on the login screen with the
// number filled in, the password empty, and neither user id nor token stored.
TEST_F(PasswordResetTest, EndsOnTheSignInScreenWithTheNumberAndSignsNobodyIn) {
  EXPECT_EQ(first->title(), "找回密码");
  EXPECT_EQ(world.statistics->events().back(), "begin account.findPassword");
  EXPECT_FALSE(first->button()->isEnabled());
  walkToPassword();
  auto third = topStep(world);
  EXPECT_EQ(third->title(), "设置密码");
  EXPECT_EQ(third->reminderLabel()->text(), "请填写新密码");
  ASSERT_TRUE(world.driver.type(stepField(world), "newpass1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return world.topAs<YQLoginViewController>() != nullptr; }));
  EXPECT_TRUE(world.hasMessage("重置成功，请重新登录"));
  world.driver.advance(2);
  auto login = world.topAs<YQLoginViewController>();
  EXPECT_EQ(login->userName.get(), kResetMobile);
  EXPECT_FALSE(login->password.get());
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQAccessToken::manager().accessToken());

  const auto codes = world.service.requests("POST", "/sms/v1/codes");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].json()["type"], "find_password");
  // Being the last request of all, the reset also shows that no login request followed it. Its
  // fields come from three different screens, which proves that the values were carried forward.
  EXPECT_EQ(world.service.lastRequest()->json(), (json{{"mobile", kResetMobile},
                                                       {"new_password", "newpass1"},
                                                       {"smscode", "123456"},
                                                       {"mobile_country_code", "86"}}));
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  // The login screen was pushed on top of the flow, so going back returns to the very same
  // password step.
  EXPECT_EQ(world.top(), third);
}

// The button is locked by time, not by the reply: the refusal has already arrived and been shown,
// yet the button is still off after 0.9 seconds and comes back by 1.1.
TEST_F(PasswordResetTest, MainButtonComesBackOneSecondAfterEachTap) {
  world.service.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "no"}}));
  ASSERT_TRUE(world.driver.type(stepField(world), kResetMobile));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_FALSE(first->button()->isEnabled());
  EXPECT_FALSE(tapMainButton(world));  // a second tap within the second does nothing
  ASSERT_TRUE(world.waitForMessage("请输入正确手机号"));
  world.driver.advance(0.9);
  EXPECT_FALSE(first->button()->isEnabled());
  world.driver.advance(0.2);
  EXPECT_TRUE(first->button()->isEnabled());
  // One request after two taps confirms that the second tap had no effect beyond its false return
  // value.
  EXPECT_EQ(world.service.requests("GET", "/sms/v1/verify_mobile").size(), 1u);
  EXPECT_EQ(world.top(), first);
}

// Starts with a password refused on the screen itself, then goes through refusals that come from
// the service. None of them may leave the password step.
TEST_F(PasswordResetTest, ResetRefusalsShowTheirTextsAndStay) {
  walkToPassword();
  // Five characters are one short of the minimum of six, so the text is rejected before any
  // request is made.
  ASSERT_TRUE(world.driver.type(stepField(world), "12345"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage("密码为6-30位的数字、字母或下划线"));
  EXPECT_TRUE(world.service.requests("POST", "/account/v1/reset_password").empty());
  world.driver.advance(2);

  // Two codes have their own texts. The last row is an answer without an error code whose message
  // is not success, and that counts as a failure too.
  const std::pair<FakeAnswer, const char*> cases[] = {
      {FakeAnswer::json({{"code", "InvalidSMSCode"}}, 400), "验证码错误"},
      {FakeAnswer::json({{"code", "MobileNotbind"}}, 400), "手机号未绑定"},
      {FakeAnswer::json({{"message", "nope"}}), "重置密码失败"},
  };
  // Typing appends, so 12345 becomes 123456, which just meets the minimum. The loop can then send
  // it repeatedly without further typing.
  ASSERT_TRUE(world.driver.type(stepField(world), "6"));
  for (const auto& [answer, message] : cases) {
    world.service.on("POST", "/account/v1/reset_password", answer);
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitForMessage(message)) << message;
    // Lets the message disappear and the main button come back before the next round taps it.
    world.driver.advance(2);
    EXPECT_EQ(topStep(world)->progress, 2);
  }
}

// The visible text and the opened address differ: the site name opens a web address and the phone
// number gets a tel prefix. The recorded list also fixes the order of the two taps.
TEST_F(PasswordResetTest, HelpLineLinksGoToTheSystem) {
  auto label = first->reminderLinkLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "还可以登录星果官网或致电400-000-0000");
  auto site = world.driver.tapLink("星果官网");
  ASSERT_TRUE(site.delivered) << site.reason;
  ASSERT_TRUE(world.driver.tapLink("400-000-0000").delivered);
  EXPECT_EQ(platform::Application::shared().openedURLs(),
            (std::vector<std::string>{"https://www.syw.example", "tel:400-000-0000"}));
}

// The countdown runs out while the password step is on top. Going back must start the display
// again but must not send another message, so the request count stays at one.
TEST_F(PasswordResetTest, ComingBackToTheCodeStepRestartsAnEndedCountdownWithoutANewCode) {
  ASSERT_TRUE(world.driver.type(stepField(world), kResetMobile));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(waitForStep(1));
  auto second = topStep(world);
  ASSERT_TRUE(world.driver.type(stepField(world), "123456"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(waitForStep(2));
  world.driver.advance(60);
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  EXPECT_EQ(world.top(), second);
  // Only the beginning of the title is compared, since it is enough to tell that the countdown
  // display is showing.
  EXPECT_EQ(codeButtonTitle(world).rfind("已发送", 0), 0u);
  EXPECT_EQ(codeRequests(), 1u);
}

// ---- Activation

class ActivationTest : public StepFlowTest {
 protected:
  // A plain controller goes underneath so that the step can be pushed. The number is set before
  // the push because the screen asks for a code as soon as it appears.
  void SetUp() override {
    StepFlowTest::SetUp();
    world.show(std::make_shared<platform::ViewController>());
    first = std::make_shared<YQActiveMobileViewController>();
    first->mobile = std::string(kResetMobile);
    world.push(first);
  }
  std::shared_ptr<YQActiveMobileViewController> first;
};

// Differs from the reset in two ways: the code is requested without a tap each time the code step
// appears, and a successful reset is followed by a login request with the new password.
TEST_F(ActivationTest, AsksACodeOnEveryAppearanceAndSignsInAfterTheReset) {
  ASSERT_TRUE(world.waitFor([&] { return codeRequests() == 1; }));
  world.driver.advance(2);
  EXPECT_EQ(first->title(), "激活帐号");
  EXPECT_EQ(buttonTitle(first), "设置密码");
  EXPECT_FALSE(first->copyrightLabel()->isHidden());
  EXPECT_EQ(first->copyrightLabel()->text(),
            "点击“设置密码”按钮，即表示你同意《书芽屋用户服务协议》");
  EXPECT_EQ(codeButtonTitle(world).rfind("已发送", 0), 0u);
  // Activation asks for its code with the same type as the password reset does.
  EXPECT_EQ(world.service.requests("POST", "/sms/v1/codes")[0].json()["type"], "find_password");

  ASSERT_TRUE(world.driver.type(stepField(world), "654321"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(waitForStep(1));
  auto second = topStep(world);
  EXPECT_EQ(buttonTitle(second), "确认提交并登录");
  // The code is handed to the password step, which has to send it along with the reset.
  EXPECT_EQ(second->inputCaptcha.get(), "654321");
  EXPECT_FALSE(second->button()->isEnabled());

  // Back to the code step: another code is asked.
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  // Going back makes the code step appear again, and that alone raises the number of code requests
  // to two.
  ASSERT_TRUE(world.waitFor([&] { return codeRequests() == 2; }));
  world.driver.advance(2);
  // Nothing is typed this time: 654321 is still in the field and is accepted again.
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(waitForStep(1));

  std::vector<std::string> order;
  // Copies the events at the moment of the notification, so the last entry shows that the sign-in
  // was logged before observers were told. The local variable is captured by reference, hence the
  // removal further down.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
      [&](const platform::Notification&) { order = world.statistics->events(); });
  ASSERT_TRUE(world.driver.type(stepField(world), "activated1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return world.mainScreensMade == 1; }));
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  EXPECT_EQ(order.back(), "signIn 9 syw-ios");
  EXPECT_EQ(YQGlobalConfig::userId(), "9");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "t9");
  // Unlike a sign-in typed on the login screen, this automatic one leaves no remembered name.
  EXPECT_FALSE(YQSignInSuccess::localUserName());
  const auto reset = world.service.requests("POST", "/account/v1/reset_password").at(0).json();
  EXPECT_EQ(reset, (json{{"mobile", kResetMobile},
                         {"new_password", "activated1"},
                         {"smscode", "654321"},
                         {"mobile_country_code", "86"}}));
  // The automatic login uses the activation number as the account and the password just set, so
  // the user types neither again.
  EXPECT_EQ(world.service.requests("POST", "/account/v1/login").at(0).json(),
            (json{{"account", kResetMobile}, {"password", "activated1"}}));
  // Neither the new password nor the code may appear in the log.
  EXPECT_FALSE(world.logMentions("activated1"));
  EXPECT_FALSE(world.logMentions("654321"));
}

TEST_F(ActivationTest, FailedAutomaticSignInSaysSoAndStoresNothing) {
  // A reply without a user id, or with one but no token, is no sign-in.
  world.service.on("POST", "/account/v1/login",
                   std::vector<FakeAnswer>{FakeAnswer::json({{"user_id", "9"}}),
                                           FakeAnswer::json({{"token", "t9"}})});
  ASSERT_TRUE(world.waitFor([&] { return codeRequests() == 1; }));
  world.driver.advance(2);
  ASSERT_TRUE(world.driver.type(stepField(world), "654321"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(waitForStep(1));
  ASSERT_TRUE(world.driver.type(stepField(world), "activated1"));
  // The labels follow the order of the scripted answers: the first attempt gets a user id without
  // a token, the second a token without a user id. The trace shows which attempt failed.
  for (const char* reply : {"no token", "no user id"}) {
    SCOPED_TRACE(reply);
    // Clears the message of the previous round and gives the button time to come back. Otherwise
    // the second tap could be refused, or the wait below could be met by the old text.
    world.driver.advance(2);
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitForMessage("登录失败"));
    EXPECT_FALSE(YQGlobalConfig::userId());
    EXPECT_EQ(world.mainScreensMade, 0);
    // The flow stays on the password step, so the user can try again without asking for another
    // code.
    EXPECT_EQ(topStep(world)->progress, 1);
  }
}

// The screen pushed by the fixture was set up with a successful answer, so a new one is pushed
// once the refusal is scripted. Its automatic request on appearing is the one that fails.
TEST_F(ActivationTest, FailedAutomaticCodeLeavesTheResendButtonIdle) {
  world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"code", "Busy"}}, 400));
  first = std::make_shared<YQActiveMobileViewController>();
  first->mobile = std::string(kResetMobile);
  world.push(first);
  ASSERT_TRUE(world.waitForMessage("验证码发送失败"));
  // A failed request must not start the countdown: the title stays empty instead of reporting a
  // sent code, and the button is not enabled.
  EXPECT_EQ(codeButtonTitle(world), "");
  EXPECT_FALSE(codeCell(world)->captchaButton()->isEnabled());
}

}  // namespace
