/*
 * Drives the three-step form that binds a third-party account to a new phone account, against a
 * faked service and a test-driven clock. The first step takes the mobile number, the second the
 * captcha and the third the password, whose button sends the bind request. The fixture registers
 * answers that let each step succeed, and a test that needs another one registers it again for the
 * same route before it opens the form. The tests check both the screens and the recorded requests,
 * so they also catch a call that should not have left.
 */
#include <gtest/gtest.h>

#include "AccountStepSupport.h"
#include "account/YQAreaSearchController.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "account/YQSignInSuccess.h"
#include "account/YQThirdAddAccountViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "service/YQAccessToken.h"

using namespace accounttest;
using nlohmann::json;
using platform::SnsAccount;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kAddOauthAccount = "/account/v1/oauth_account";

class ThirdAddAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = world.service;
    s.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "yes"}}));
    s.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}));
    s.on("POST", "/sms/v1/verify_code", FakeAnswer::json({{"result", "pass"}}));
    s.on("POST", kAddOauthAccount, FakeAnswer::json({{"user_id", "11"}, {"token", "t11"}}));
    platform::NotificationCenter::defaultCenter().addObserver(
        YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
        [this](const platform::Notification&) { ++notifications; });
  }
  // The observer's block captures this fixture and the default center is shared between tests, so
  // without the removal a later sign-in notification would run the block on a destroyed object.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  }
  // The step and the account are set before the controller is shown, so its view never appears
  // without them.
  void open(const SnsAccount& account) {
    first = std::make_shared<YQThirdAddAccountViewController>();
    first->progress = 0;
    first->snsAccount = account;
    world.show(first);
  }
  // Expects the first step on top with an empty field, and ends on the password step with nothing
  // typed there. A failed ASSERT returns from this helper only: the calling test runs on, so the
  // first failure reported is the one to read.
  void walkToPassword(const std::string& mobile) {
    ASSERT_TRUE(world.driver.type(stepField(world), mobile));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
    world.driver.advance(2);
    ASSERT_TRUE(world.driver.type(stepField(world), "123456"));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 2; }));
    world.driver.advance(1);
  }

  AccountWorld world;
  std::shared_ptr<YQThirdAddAccountViewController> first;
  int notifications = 0;
};

// The values differ from field to field, so a mix-up shows in the request: "open-q" has to arrive
// as sns_user_id, and "u-q" must not.
const SnsAccount kQq{"qq", "u-q", "open-q", "", "QQ用户", "http://i/q.png"};

TEST_F(ThirdAddAccountTest, WalksThreeStepsWithThePickedAreaAndSignsIn) {
  open(kQq);
  EXPECT_EQ(first->title(), "完善帐号信息");
  EXPECT_EQ(first->reminderLabel()->text(), "请输入你的手机号");
  EXPECT_EQ(buttonTitle(first), "获取验证码");
  auto mobileCell = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(stepCell(world));
  ASSERT_TRUE(world.driver.tap(mobileCell->leftView()));
  world.driver.advance(1);
  auto picker = world.topAs<YQChangePhoneAreaViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(world.driver.type(picker->searchController()->searchBar()->searchTextField(), "852"));
  ASSERT_TRUE(world.driver.tap("中国香港"));
  world.driver.advance(1);
  // The picker has to return to the very controller that opened it, not to a new first step.
  ASSERT_EQ(world.top(), first);
  walkToPassword("91234567");
  auto third = std::dynamic_pointer_cast<YQThirdAddAccountViewController>(world.top());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->title(), "设置密码");
  EXPECT_EQ(third->reminderLabel()->text(), "请填写新密码");
  EXPECT_EQ(buttonTitle(third), "完成");
  EXPECT_FALSE(third->button()->isEnabled());
  // The account and the captcha were given to earlier steps, so finding them here proves they were
  // handed on.
  ASSERT_TRUE(third->snsAccount);
  EXPECT_EQ(third->snsAccount->openId, "open-q");
  EXPECT_EQ(third->inputCaptcha.get(), "123456");
  const auto codes = world.service.requests("POST", "/sms/v1/codes");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].json()["type"], "bind_mobile");
  EXPECT_EQ(codes[0].json()["country_code"], "852");

  ASSERT_TRUE(world.driver.type(stepField(world), "secret1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return world.mainScreensMade == 1; }));
  const auto binds = world.service.requests("POST", kAddOauthAccount);
  ASSERT_EQ(binds.size(), 1u);
  // Compares the whole body, so an extra field fails as well as a missing one: the captcha and the
  // country code are not part of this request.
  EXPECT_EQ(binds[0].json(), (json{{"bind_type", "create_and_bind"},
                                   {"sns_user_id", "open-q"},
                                   {"type", "qq"},
                                   {"account_type", "mobile_phone"},
                                   {"account", "91234567"},
                                   {"password", "secret1"},
                                   {"sns_avatar", "http://i/q.png"},
                                   {"user_name", "QQ用户"}}));
  EXPECT_EQ(YQGlobalConfig::userId(), "11");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "t11");
  // Binding stores the user id and token, yet it must not pass for an ordinary sign-in: no
  // notification, no local user name and no statistics event starting with "signIn".
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(YQSignInSuccess::localUserName());
  for (const auto& event : world.statistics->events())
    EXPECT_EQ(event.rfind("signIn", 0), std::string::npos) << event;
  // The progress message outlives the change of root screen: it is still up after 1.4 s and gone
  // by 1.9 s.
  world.driver.advance(1.4);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeMainScreen>(world.window->rootViewController()));
  EXPECT_TRUE(world.hasMessage("绑定中..."));
  world.driver.advance(0.5);
  EXPECT_FALSE(world.hasMessage("绑定中..."));
  EXPECT_FALSE(world.logMentions("secret1"));
}

TEST_F(ThirdAddAccountTest, QuickSecondTapSendsNoSecondCodeAndPushesOnce) {
  // The delay keeps the first request unanswered while the second tap lands.
  world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}).after(0.2));
  open(kQq);
  ASSERT_TRUE(world.driver.type(stepField(world), "13800000000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  // Longer than the 0.2 s answer, so a wrongly sent second code would have been answered and its
  // extra push counted below.
  world.pause(0.4);
  world.driver.advance(2);
  EXPECT_EQ(world.service.requests("POST", "/sms/v1/codes").size(), 1u);
  EXPECT_EQ(world.nav->viewControllers().size(), 2u);
}

TEST_F(ThirdAddAccountTest, ShortPasswordIsRefusedLocally) {
  open(kQq);
  walkToPassword("13800000002");
  ASSERT_TRUE(world.driver.type(stepField(world), "12345"));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_TRUE(world.waitForMessage("密码为6-20为数字或字母"));
  // Gives a request sent by mistake time to reach the service before the check that there is none.
  world.pause(0.2);
  EXPECT_TRUE(world.service.requests("POST", kAddOauthAccount).empty());
}

struct AddFailure {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class ThirdAddAccountFailureTest : public ThirdAddAccountTest,
                                   public ::testing::WithParamInterface<AddFailure> {};

TEST_P(ThirdAddAccountFailureTest, ShowsItsMessageAndLeavesTheLastStepOpen) {
  const auto& c = GetParam();
  world.service.on("POST", kAddOauthAccount, c.answer);
  open(kQq);
  walkToPassword("13800000002");
  auto third = world.top();
  ASSERT_TRUE(world.driver.type(stepField(world), "secret1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage(c.message));
  world.driver.advance(2.5);
  EXPECT_TRUE(world.messages().empty());
  // Compares pointers: the same password step must remain, not a fresh copy of it.
  EXPECT_EQ(world.top(), third);
  EXPECT_EQ(world.mainScreensMade, 0);
  // Matters for the "withoutToken" case, whose answer does carry a user id: half an answer must
  // leave nothing stored.
  EXPECT_FALSE(YQGlobalConfig::userId());
}

// The first two answers are refusals whose code picks the message; the last two are not errors but
// lack the token, or both the token and the user id, and count as failures all the same.
INSTANTIATE_TEST_SUITE_P(
    Answers, ThirdAddAccountFailureTest,
    ::testing::Values(AddFailure{"hasExist", FakeAnswer::json({{"code", "AccountHasExist"}}, 400),
                                 "帐号已绑定，无需再次绑定"},
                      AddFailure{"other", FakeAnswer::json({{"code", "Else"}}, 400), "绑定失败"},
                      AddFailure{"withoutUserId", FakeAnswer::json({{"result", "ok"}}), "绑定失败"},
                      AddFailure{"withoutToken", FakeAnswer::json({{"user_id", "11"}}),
                                 "绑定失败"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first two steps do not depend on the platform, so an unsupported one is refused only at the
// last button, before a bind request leaves.
TEST_F(ThirdAddAccountTest, RecordOfAnotherPlatformSendsNothingAndLeavesNoOverlay) {
  open({"facebook", "u", "o", "n", "", ""});
  walkToPassword("13800000002");
  ASSERT_TRUE(world.driver.type(stepField(world), "secret1"));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_TRUE(world.waitForMessage("绑定失败"));
  EXPECT_FALSE(world.hasMessage("绑定中..."));
  world.driver.advance(3);
  EXPECT_TRUE(world.messages().empty());
  EXPECT_TRUE(world.service.requests("POST", kAddOauthAccount).empty());
}

}  // namespace
