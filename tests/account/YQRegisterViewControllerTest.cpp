/*
 * Walks the registration screens against a fake service, from phone number through SMS code to
 * password. One controller class plays the three steps: progress 0, 1 and 2 tell them apart, and
 * each successful step pushes a new instance that receives the number, area code and captcha
 * gathered so far. Answers arrive asynchronously, so a test waits for a state or a message and
 * then advances the driver's clock past animations before touching the next screen. Success ends
 * in the shared sign-in sequence, which stores the user id and token and swaps the root screen.
 */
#include <gtest/gtest.h>

#include "AccountStepSupport.h"
#include "account/YQActiveMobileViewController.h"
#include "account/YQAreaSearchController.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "account/YQRegisterViewController.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/SearchBar.h"
#include "service/YQAccessToken.h"

using namespace accounttest;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// Eight digits. The longer numbers in the other tests set off the is_sns_account request at their
// eleventh digit; this one does not, which is why that request is missing from the list expected
// below.
constexpr const char* kHongKongNumber = "91234567";

class YQRegisterViewControllerTest : public ::testing::Test {
 protected:
  // Sets up answers that let a registration pass from start to end. A test calls on() again with
  // the same method and path to replace one answer, so it states only what differs. The answers
  // are in place before the first screen is shown.
  void SetUp() override {
    auto& s = world.service;
    s.on("GET", "/account/v1/is_sns_account", FakeAnswer::json({{"is_sns", 0}}));
    s.on("GET", "/account/v1/account_exist", FakeAnswer::json({{"exist", "no"}}));
    s.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "yes"}}));
    s.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}));
    s.on("POST", "/sms/v1/verify_code", FakeAnswer::json({{"result", "pass"}}));
    s.on("POST", "/account/v1/register", FakeAnswer::json({{"user_id", "7"}, {"token", "t7"}}));
    first = std::make_shared<YQRegisterViewController>();
    world.show(first);
  }
  // Step 0 to 2 with a number and a code; leaves step 2 on top.
  void walkToPassword(const std::string& mobile) {
    ASSERT_TRUE(world.driver.type(stepField(world), mobile));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
    world.driver.advance(2);  // the push and the message overlay
    ASSERT_TRUE(world.driver.type(stepField(world), "123456"));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 2; }));
    world.driver.advance(1);
  }

  AccountWorld world;
  std::shared_ptr<YQRegisterViewController> first;
};

TEST_F(YQRegisterViewControllerTest, WalksThreeStepsWithThePickedAreaAndSignsIn) {
  EXPECT_EQ(first->title(), "注册");
  EXPECT_EQ(first->reminderLabel()->text(), "请输入你的手机号");
  EXPECT_EQ(buttonTitle(first), "获取验证码");
  EXPECT_FALSE(first->button()->isEnabled());
  EXPECT_FALSE(first->copyrightLabel()->isHidden());
  EXPECT_EQ(first->copyrightLabel()->text(),
            "点击“获取验证码”按钮，即表示你同意《书芽屋用户服务协议》");
  EXPECT_EQ(first->areaCode, "86");

  // The area control opens the picker; a search for 852 finds Hong Kong.
  auto mobileCell = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(stepCell(world));
  // The area control is tapped through the cell kept from here on; the same cell must show the new
  // code after the picker has gone, without being fetched again.
  ASSERT_TRUE(world.driver.tap(mobileCell->leftView()));
  world.driver.advance(1);
  auto picker = world.topAs<YQChangePhoneAreaViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(world.driver.type(picker->searchController()->searchBar()->searchTextField(), "852"));
  ASSERT_TRUE(world.driver.tap("中国香港"));
  world.driver.advance(1);
  // The picker is popped back to the same first step, which takes over the chosen code in place of
  // its default 86.
  EXPECT_EQ(world.top(), first);
  EXPECT_EQ(first->areaCode, "852");
  EXPECT_EQ(mobileCell->codeLabel()->text(), "+852");

  ASSERT_TRUE(world.driver.type(stepField(world), kHongKongNumber));
  EXPECT_TRUE(first->button()->isEnabled());
  ASSERT_TRUE(tapMainButton(world));
  // The button goes off as soon as it is tapped, while the requests are still running, so a second
  // tap cannot send them twice.
  EXPECT_FALSE(first->button()->isEnabled());
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  EXPECT_TRUE(world.hasMessage("验证码发送成功"));
  world.driver.advance(2);  // the push and the message overlay
  auto second = topStep(world);
  EXPECT_EQ(second->title(), "输入验证码");
  EXPECT_EQ(second->reminderLabel()->text(), "短信验证码已发送，请填写验证码");
  EXPECT_EQ(buttonTitle(second), "设置密码");
  EXPECT_TRUE(second->copyrightLabel()->isHidden());
  // The number and area code are handed to the new controller; the requests of the later steps are
  // built from these copies.
  EXPECT_EQ(second->mobile.get(), kHongKongNumber);
  EXPECT_EQ(second->areaCode, "852");
  EXPECT_FALSE(second->button()->isEnabled());     // the empty code was reported last
  EXPECT_EQ(codeButtonTitle(world), "已发送58s");  // started as the step appeared

  ASSERT_TRUE(world.driver.type(stepField(world), "123456"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 2; }));
  world.driver.advance(1);
  auto third = topStep(world);
  EXPECT_EQ(third->title(), "完善帐号信息");
  EXPECT_EQ(third->inputCaptcha.get(), "123456");
  EXPECT_TRUE(stepField(world)->isSecureTextEntry());

  json userInfo;
  // Added only now, so what it stores comes from the final step. It writes to a local variable, so
  // it must be removed before the test returns.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
      [&](const platform::Notification& note) { userInfo = note.userInfo; });
  ASSERT_TRUE(world.driver.type(stepField(world), "secret1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return world.mainScreensMade == 1; }));
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  EXPECT_TRUE(world.hasMessage("注册成功"));
  EXPECT_EQ(userInfo, (json{{"user_id", "7"}, {"token", "t7"}}));
  EXPECT_EQ(YQGlobalConfig::userId(), "7");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "t7");
  // Registration does not remember the user name and records no sign-in event, unlike the password
  // path. The search with start position 0 matches only events that begin with "signIn".
  EXPECT_FALSE(YQSignInSuccess::localUserName());
  for (const auto& event : world.statistics->events())
    EXPECT_EQ(event.rfind("signIn", 0), std::string::npos);
  // The new main screen is made first and becomes the window's root on a later turn, so the clock
  // has to move before the root is checked.
  world.driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeMainScreen>(world.window->rootViewController()));

  // The signature is the MD5 of salt, number and salt joined together. The area code is not part
  // of it, so 852 travels only in its own field.
  const auto sign = [] {
    const auto salt = platform::Config::shared().string("smsSalt");
    return *YQTool::md5(salt + kHongKongNumber + salt);
  }();
  // The indexes used below follow the order asserted here: 2 sends the code, 3 verifies it and 4
  // registers. The account and number checks have to come before the code is sent.
  const auto requests = world.service.requests();
  std::vector<std::string> targets;
  for (const auto& r : requests) targets.push_back(r.method + " " + r.target);
  EXPECT_EQ(targets,
            (std::vector<std::string>{
                "GET /account/v1/account_exist?account=91234567&mobile_country_code=852",
                "GET /sms/v1/verify_mobile?mobile=91234567&country_code=852", "POST /sms/v1/codes",
                "POST /sms/v1/verify_code", "POST /account/v1/register"}));
  EXPECT_EQ(requests[2].json(), (json{{"mobile", kHongKongNumber},
                                      {"type", "register"},
                                      {"sign", sign},
                                      {"country_code", "852"}}));
  EXPECT_EQ(requests[3].json()["country_code"], "852");
  EXPECT_EQ(requests[3].json()["code"], "123456");
  // The phone number serves both as account and as user name, and the code verified one step
  // earlier is sent again with the password.
  EXPECT_EQ(requests[4].json(), (json{{"account", kHongKongNumber},
                                      {"password", "secret1"},
                                      {"type", "mobile"},
                                      {"code", "123456"},
                                      {"user_name", kHongKongNumber},
                                      {"mobile_country_code", "852"}}));
  // The password must not reach the log, even though it is part of a request body.
  EXPECT_FALSE(world.logMentions("secret1"));
}

TEST_F(YQRegisterViewControllerTest, ExistingAccountKeepsTheButtonDisabledUntilAnEdit) {
  world.service.on("GET", "/account/v1/account_exist", FakeAnswer::json({{"exist", "yes"}}));
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage("帐号已存在"));
  EXPECT_FALSE(first->button()->isEnabled());
  // The flow stops at the existence check: neither the number check nor the code request may
  // follow a "yes".
  EXPECT_TRUE(world.service.requests("GET", "/sms/v1/verify_mobile").empty());
  world.driver.advance(2);
  // Clearing is an edit too, but an empty field keeps the button off. It comes back only with the
  // next number typed.
  ASSERT_TRUE(world.driver.clear(stepField(world)));
  EXPECT_FALSE(first->button()->isEnabled());
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138001"));
  EXPECT_TRUE(first->button()->isEnabled());
}

// A failed existence check does not block the user. The flow goes on as if the number were free,
// and an account that does exist can still be refused by the register request with
// AccountHasExist.
TEST_F(YQRegisterViewControllerTest, ExistenceCheckWithoutAnswerLetsTheCodeGo) {
  world.service.on("GET", "/account/v1/account_exist", FakeAnswer::empty(503));
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
}

TEST_F(YQRegisterViewControllerTest, OutsideAccountNumberOffersActivation) {
  world.service.on("GET", "/account/v1/is_sns_account", FakeAnswer::json({{"is_sns", 1}}));
  ASSERT_TRUE(world.driver.type(stepField(world), "1380013800"));
  // Gives an unwanted request time to reach the service, since its absence can't be waited for.
  // Ten digits must ask nothing; the "0" typed next completes the eleven digits and triggers the
  // check.
  world.pause(0.2);
  EXPECT_TRUE(world.service.requests("GET", "/account/v1/is_sns_account").empty());
  ASSERT_TRUE(world.driver.type(stepField(world), "0"));
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  ASSERT_TRUE(world.driver.answerAlert("激活"));
  world.driver.advance(1);
  auto activation = world.topAs<YQActiveMobileViewController>();
  ASSERT_TRUE(activation);
  // The number typed here is carried over to the activation screen.
  EXPECT_EQ(activation->mobile.get(), "13800138000");
}

TEST_F(YQRegisterViewControllerTest, ShortPasswordIsRefusedLocally) {
  walkToPassword("13800138000");
  // Five characters, one below the minimum of six named in the message. The refusal is local, so
  // no register request goes out, and the button stays off until the password is edited.
  ASSERT_TRUE(world.driver.type(stepField(world), "12345"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage("密码为6-20位的数字或字符串"));
  EXPECT_TRUE(world.service.requests("POST", "/account/v1/register").empty());
  EXPECT_FALSE(topStep(world)->button()->isEnabled());
}

// One failing answer to the register request and the text the user should see for it. The name
// becomes part of the test's name, so it has to be made of letters, digits or underscores and be
// unique in the list.
struct RegisterFailure {
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class RegisterFailureTest : public YQRegisterViewControllerTest,
                            public ::testing::WithParamInterface<RegisterFailure> {};

TEST_P(RegisterFailureTest, ShowsTheCodesMessageStaysAndStoresNothing) {
  // Replaces the passing answer from SetUp. The two steps before the password do not use this
  // path, so the walk still succeeds.
  world.service.on("POST", "/account/v1/register", GetParam().answer);
  walkToPassword("13800138000");
  ASSERT_TRUE(world.driver.type(stepField(world), "secret1"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage(GetParam().message));
  // A refusal by the service turns the button back on and keeps the password, so the user can try
  // again without typing. The locally refused short password leaves it off instead.
  EXPECT_TRUE(topStep(world)->button()->isEnabled());
  EXPECT_EQ(topStep(world)->progress, 2);
  EXPECT_EQ(topStep(world)->password.get(), "secret1");
  // User id and token stay unset after a failure, which also covers the reply that holds a user id
  // alone.
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQAccessToken::manager().accessToken());
  EXPECT_EQ(world.mainScreensMade, 0);
}

// Four codes have a text of their own; an unknown code and an empty 500 fall back to the general
// one. The last case is a reply without an error status that still fails, because a user id
// without a token is not a sign-in.
INSTANTIATE_TEST_SUITE_P(
    ByCode, RegisterFailureTest,
    ::testing::Values(
        RegisterFailure{"AccountHasExist", FakeAnswer::json({{"code", "AccountHasExist"}}, 400),
                        "帐号已存在"},
        RegisterFailure{"ExpiredSMSCode", FakeAnswer::json({{"code", "ExpiredSMSCode"}}, 400),
                        "验证码已过期"},
        RegisterFailure{"InvalidSMSCode", FakeAnswer::json({{"code", "InvalidSMSCode"}}, 400),
                        "验证码错误"},
        RegisterFailure{"VerifyTimesExceeded",
                        FakeAnswer::json({{"code", "VerifyTimesExceeded"}}, 400),
                        "错误次数过多，请明天再试"},
        RegisterFailure{"OtherCode", FakeAnswer::json({{"code", "Nope"}}, 400), "注册失败！"},
        RegisterFailure{"NoAnswer", FakeAnswer::empty(500), "注册失败！"},
        RegisterFailure{"UserIdWithoutToken", FakeAnswer::json({{"user_id", "7"}}), "注册失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(YQRegisterViewControllerTest, ResendAtTheCodeStepStartsANewCountdownWithoutPushing) {
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  EXPECT_TRUE(world.hasMessage("验证码发送成功"));
  world.driver.advance(2);  // the push and the message overlay
  auto second = topStep(world);
  // Lets the whole countdown run out, since the resend title appears only at its end.
  world.driver.advance(60);
  EXPECT_EQ(codeButtonTitle(world), "重发验证码");
  ASSERT_TRUE(world.driver.tap(codeCell(world)->captchaButton()));
  // The count includes the first send from the mobile step, so 2 means exactly one resend. The new
  // countdown begins only once the service has accepted it.
  ASSERT_TRUE(world.waitForRequests("POST", "/sms/v1/codes", 2));
  ASSERT_TRUE(world.waitFor([&] { return codeButtonTitle(world) == "已发送59s"; }));
  // A successful send pushes a screen from the mobile step only. Here the code step has to stay on
  // top, otherwise a resend would stack a second one.
  EXPECT_EQ(world.top(), second);
  EXPECT_TRUE(second->button()->isEnabled());
  EXPECT_EQ(world.service.requests("POST", "/sms/v1/codes")[1].json()["type"], "register");
}

TEST_F(YQRegisterViewControllerTest, SendingAgainFromTheMobileStepPushesAFreshCodeStep) {
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  world.driver.advance(2);
  auto firstCodeStep = topStep(world);
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  EXPECT_EQ(world.top(), first);
  EXPECT_EQ(stepField(world)->text(), "13800138000");  // the step keeps its value
  // The earlier tap left the button off, and an edit turns it on again. Typing the same number
  // counts as an edit.
  ASSERT_TRUE(world.driver.clear(stepField(world)));
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  // Going back discards the old code step; the second send makes a new controller rather than
  // showing the earlier one again.
  EXPECT_NE(topStep(world), firstCodeStep);
  EXPECT_EQ(world.service.requests("POST", "/sms/v1/codes").size(), 2u);
}

TEST_F(YQRegisterViewControllerTest, LaterStepsCheckTheHandedInNumberAgain) {
  ASSERT_TRUE(world.driver.type(stepField(world), "13800138000"));
  // Waiting for the first check before the tap ties it to the typing. The second can then only
  // come from the code step, which receives the number without anyone typing it.
  ASSERT_TRUE(world.waitForRequests("GET", "/account/v1/is_sns_account", 1));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
  ASSERT_TRUE(world.waitForRequests("GET", "/account/v1/is_sns_account", 2));
}

TEST_F(YQRegisterViewControllerTest, AgreementLinkOpensTheWebPage) {
  ASSERT_TRUE(world.driver.tapLink("《书芽屋用户服务协议》").delivered);
  world.driver.advance(1);
  auto page = world.topAs<FakeWebPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url, "http://web.syw.example/syw/protocol");
  // The page title drops the book-title marks 《》 that surround the link text.
  EXPECT_EQ(page->pageTitle, "书芽屋用户服务协议");
}

TEST_F(YQRegisterViewControllerTest, AgreementLinkAnswersATapOnItsCharacters) {
  // The link's position depends on the laid-out text, so layout has to run before a point is asked
  // for.
  world.driver.layout();
  auto label = first->copyrightLabel();
  auto point = label->pointOfLink("《书芽屋用户服务协议》");
  ASSERT_TRUE(point);
  ASSERT_TRUE(label->linkAt(*point));
  // Same height as the link but 60 points left of the label's middle, where the plain part of the
  // sentence stands. Only the link's own characters may answer a tap, not the whole label.
  EXPECT_FALSE(label->linkAt({label->bounds().size.width / 2 - 60, point->y}));
}

}  // namespace
