/*
 * Exercises the two-step screen that binds a mobile number to the signed-in user. Step 0 takes the
 * number, asks the service whether it is already bound, requests a code and pushes a second screen
 * of the same class with progress 1. Step 1 sends the number, the code and the area code together.
 * On success the stored user is updated, a notification goes out and the stack returns to its
 * root. The fixture's default answers let the whole walk succeed, and a test replaces just the
 * answer it wants to go wrong.
 */
#include <gtest/gtest.h>

#include "AccountStepSupport.h"
#include "account/YQAreaSearchController.h"
#include "account/YQBindMobileViewController.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "records/YQUserModel.h"
#include "service/YQAccessToken.h"

using namespace accounttest;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kBinded = "/account/v1/mobile_binded";
constexpr const char* kBindMobile = "/account/v1/bind_mobile";
constexpr const char* kCodes = "/sms/v1/codes";

// Fixture with a signed-in user and a service that agrees to everything.
class BindMobileTest : public ::testing::Test {
 protected:
  // The user id and token are saved before any screen exists. A test that registers the same
  // method and path again expects its own answer to take over from the one given here.
  void SetUp() override {
    YQGlobalConfig::saveUserId(std::string("5"));
    YQAccessToken::manager().save(std::string("t5"));
    auto& s = world.service;
    s.on("GET", kBinded, FakeAnswer::json({{"binded", "no"}}));
    s.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "yes"}}));
    s.on("POST", kCodes, FakeAnswer::json({{"result", "ok"}}));
    s.on("POST", kBindMobile, FakeAnswer::json({{"result", "ok"}}));
  }
  // std::nullopt stores a user with no number, which differs from storing no user: the tests read
  // the stored user back afterwards.
  void storeUser(std::optional<std::string> mobile) {
    auto user = std::make_shared<YQUserModel>();
    user->user_id = "5";
    user->mobile_phone = std::move(mobile);
    YQGlobalConfig::saveUser(user);
  }
  void open() {
    root = std::make_shared<platform::ViewController>();
    world.show(root);
    world.push(std::make_shared<platform::ViewController>());  // the settings screen
    first = std::make_shared<YQBindMobileViewController>();
    first->progress = 0;
    world.push(first);
  }
  // Step 0 with a number, on to step 1.
  void walkToCode(const std::string& number) {
    // These ASSERTs leave only the helper when they fail. The wait ends when the top screen
    // reports progress 1, so the caller may then treat the top as the code step.
    ASSERT_TRUE(world.driver.type(stepField(world), number));
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
    world.driver.advance(2);  // the push and the message overlay
  }
  std::size_t codeRequests() { return world.service.requests("POST", kCodes).size(); }

  AccountWorld world;
  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<YQBindMobileViewController> first;
};

// The title depends on whether the stored number is valid, not on whether there is one: the seven
// digits of "1380000" give the same title as no number, while the eleven of "13800000000" give the
// one for changing it.
TEST_F(BindMobileTest, FirstStepIsTitledByTheStoredNumber) {
  struct Case {
    std::optional<std::string> stored;
    const char* title;
    const char* prompt;
  };
  const Case cases[] = {{std::nullopt, "绑定手机号", "请输入你的手机号"},
                        {"1380000", "绑定手机号", "请输入你的手机号"},
                        {"13800000000", "修改手机号", "请输入新手机号"}};
  for (const auto& c : cases) {
    // Stored before the screen is made, since the title and the prompt are derived from it.
    storeUser(c.stored);
    auto screen = std::make_shared<YQBindMobileViewController>();
    world.show(screen);
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_EQ(screen->reminderLabel()->text(), c.prompt);
    EXPECT_EQ(buttonTitle(screen), "获取验证码");
    EXPECT_FALSE(screen->button()->isEnabled());
  }
}

// Covers two moments for the second tap: right after the first one, and once the code request has
// gone out.
TEST_F(BindMobileTest, QuickSecondTapSendsNoSecondCodeAndPushesOnce) {
  struct Case {
    const char* name;
    bool waitForTheCodeRequest;  // the second tap comes while the code request is out
  };
  for (const auto& c : {Case{"both taps before any answer", false},
                        Case{"second tap while the code is sent", true}}) {
    SCOPED_TRACE(c.name);
    // Holds the code answer back for 0.3 s, which keeps step 0 on screen long enough for a second
    // tap.
    world.service.on("POST", kCodes, FakeAnswer::json({{"result", "ok"}}).after(0.3));
    // Both rounds share one world and its recorded requests. The first round starts at 0 and must
    // end at 1, the second starts at 1 and must end at 2.
    const auto before = codeRequests();
    open();
    ASSERT_TRUE(world.driver.type(stepField(world), "13800000000"));
    ASSERT_TRUE(tapMainButton(world));
    if (c.waitForTheCodeRequest) {
      ASSERT_TRUE(world.waitFor([&] { return codeRequests() == before + 1; }));
    }
    // Makes sure the second tap lands on step 0. If step 1 were already on top, the tap would hit
    // its button and the test would prove nothing.
    ASSERT_EQ(world.top(), first);
    ASSERT_TRUE(tapMainButton(world));
    ASSERT_TRUE(world.waitFor([&] { return topStep(world)->progress == 1; }));
    // Longer than the 0.3 s delay, so a second request or a second push would have shown itself
    // before the counts are read.
    world.pause(0.5);
    world.driver.advance(2);
    EXPECT_EQ(codeRequests(), before + 1);
    EXPECT_EQ(world.nav->viewControllers().size(), 4u) << "root, settings and the two steps";
  }
}

// Ten digits, one short of a mobile number. The request list must be wholly empty, so not even the
// check for a bound number is made.
TEST_F(BindMobileTest, InvalidNumberIsRefusedLocally) {
  open();
  ASSERT_TRUE(world.driver.type(stepField(world), "1380000000"));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_TRUE(world.waitForMessage("请输入正确的手机号！"));
  world.pause(0.2);
  EXPECT_TRUE(world.service.requests().empty());
}

// The check for a bound number guards the code request: a "yes" ends the step before any message
// is sent to the phone.
TEST_F(BindMobileTest, BoundNumberIsRefusedWithoutACode) {
  world.service.on("GET", kBinded, FakeAnswer::json({{"binded", "yes"}}));
  open();
  ASSERT_TRUE(world.driver.type(stepField(world), "13800000000"));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_TRUE(world.waitForMessage("该手机号已绑定！"));
  world.pause(0.2);
  EXPECT_EQ(codeRequests(), 0u);
  EXPECT_EQ(world.top(), first);
}

// Only a clear "yes" blocks the user. When the check itself fails with status 500, the walk goes
// on and the code is requested as usual.
TEST_F(BindMobileTest, FailedCheckStillRequestsTheCode) {
  world.service.on("GET", kBinded, FakeAnswer::empty(500));
  open();
  walkToCode("13800000001");
  EXPECT_EQ(codeRequests(), 1u);
}

TEST_F(BindMobileTest, BindsWithTheCodeAndPickedAreaThenReturnsToTheRoot) {
  // Starts without a number, so the number read back later can only come from this bind.
  storeUser(std::nullopt);
  open();
  auto mobileCell = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(stepCell(world));
  // The left view of the number cell opens the area picker. Searching for "852" there narrows the
  // list, and choosing a row closes the picker and hands the code to step 0.
  ASSERT_TRUE(world.driver.tap(mobileCell->leftView()));
  world.driver.advance(1);
  auto picker = world.topAs<YQChangePhoneAreaViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(world.driver.type(picker->searchController()->searchBar()->searchTextField(), "852"));
  ASSERT_TRUE(world.driver.tap("中国香港"));
  world.driver.advance(1);
  ASSERT_EQ(world.top(), first);
  EXPECT_EQ(first->areaCode, "852");
  // Only mainland numbers pass the format check, whatever the area.
  walkToCode("13912345678");
  auto second = topStep(world);
  EXPECT_EQ(second->title(), "输入验证码");
  EXPECT_EQ(buttonTitle(second), "完成");
  // Step 1 is a separate screen object, so the area code has to be carried over to it for the
  // final request.
  EXPECT_EQ(second->areaCode, "852");
  EXPECT_FALSE(second->button()->isEnabled());
  EXPECT_EQ(world.service.requests("GET", kBinded)[0].target,
            std::string(kBinded) + "?mobile=13912345678&mobile_country_code=852");

  // Filled inside the observer, so it shows what was stored at the moment of the notification. The
  // number has to be saved first, or listeners would read the old one.
  std::optional<std::string> storedAtNotification;
  int notifications = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQBindMobileViewController::kUserInfoChangeNotification, static_cast<const void*>(this),
      [&](const platform::Notification&) {
        ++notifications;
        storedAtNotification = YQGlobalConfig::user()->mobile_phone;
      });
  ASSERT_TRUE(world.driver.type(stepField(world), "654321"));
  ASSERT_TRUE(tapMainButton(world));
  ASSERT_TRUE(world.waitForMessage("绑定成功"));
  // The handler writes to local variables of this test, so it is removed before they go out of
  // scope. The success message has been seen by now, and the notification is expected to have come
  // by then.
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  const auto binds = world.service.requests("POST", kBindMobile);
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_EQ(
      binds[0].json(),
      (json{{"mobile", "13912345678"}, {"smscode", "654321"}, {"mobile_country_code", "852"}}));
  // The code is not checked on its own.
  EXPECT_TRUE(world.service.requests("POST", "/sms/v1/verify_code").empty());
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(storedAtNotification, "13912345678");
  // The success message is shown over the code step first. Only after the delay does the stack go
  // back, past step 0 and the settings screen, straight to the root.
  EXPECT_EQ(world.top(), second);
  world.driver.advance(3);
  EXPECT_EQ(world.top(), root);
  EXPECT_TRUE(YQBindMobileViewController::hasValidStoredMobile());
}

// A refusal of the final request and the text the user must see for it.
struct BindFailure {
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class BindMobileFailureTest : public BindMobileTest,
                              public ::testing::WithParamInterface<BindFailure> {};

TEST_P(BindMobileFailureTest, ShowsItsMessageAndStaysOnTheCodeStep) {
  const auto& c = GetParam();
  // Leaves the stored user without a number, so the last check can tell that a refused bind wrote
  // nothing.
  storeUser(std::nullopt);
  world.service.on("POST", kBindMobile, c.answer);
  open();
  walkToCode("13912345678");
  auto second = topStep(world);
  int notifications = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQBindMobileViewController::kUserInfoChangeNotification, static_cast<const void*>(this),
      [&](const platform::Notification&) { ++notifications; });
  ASSERT_TRUE(world.driver.type(stepField(world), "654321"));
  ASSERT_TRUE(tapMainButton(world));
  EXPECT_TRUE(world.waitForMessage(c.message));
  // Waits as long as the success test does before its return to the root, so staying on this step
  // is not just a matter of looking too soon.
  world.driver.advance(3);
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  EXPECT_EQ(world.top(), second);
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(YQGlobalConfig::user()->mobile_phone);
}

// Three codes have their own message. An unknown code and a bare status 500 without a body both
// end in the general one.
INSTANTIATE_TEST_SUITE_P(
    Answers, BindMobileFailureTest,
    ::testing::Values(BindFailure{"hasBinded", FakeAnswer::json({{"code", "MobileHasBinded"}}, 400),
                                  "该手机号已绑定其他帐号"},
                      BindFailure{"invalidCode",
                                  FakeAnswer::json({{"code", "InvalidSMSCode"}}, 400),
                                  "验证码错误"},
                      BindFailure{"tooMany",
                                  FakeAnswer::json({{"code", "VerifyTimesExceeded"}}, 400),
                                  "错误次数过多，请明天再试"},
                      BindFailure{"other", FakeAnswer::json({{"code", "Else"}}, 400), "绑定失败"},
                      BindFailure{"serverError", FakeAnswer::empty(500), "绑定失败"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
