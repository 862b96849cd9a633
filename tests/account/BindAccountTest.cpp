/*
 * Exercises the screen that ties a third-party login to an existing account, with a fake service
 * answering the requests. The fixture puts the screen on a navigation stack, the tests type a user
 * name and a password and tap the button, and they then check the request body, the messages and
 * the saved sign-in state. Success replaces the root screen with the main one, while a failure
 * leaves the user on the form. Waiting for an answer and advancing the driver's clock are separate
 * steps: a message has to appear first, and only then can its display time be measured.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQBindAccountViewController.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "service/YQAccessToken.h"

using accounttest::AccountWorld;
using accounttest::FakeMainScreen;
using nlohmann::json;
using platform::SnsAccount;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kBind = "/account/v1/oauth_account";

// Fixture for the plain and the parameterized tests. GoogleTest builds a new one for each test, so
// the world, the screen and the notification count start afresh.
class BindAccountTest : public ::testing::Test {
 protected:
  // The observer is registered under the fixture's address, the same key TearDown uses to remove
  // it. Its handler writes to a member, so it must not outlive the fixture.
  void SetUp() override {
    platform::NotificationCenter::defaultCenter().addObserver(
        YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
        [this](const platform::Notification&) { ++notifications; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  }
  // The account is set before the push, so the screen already has it when it appears. A plain
  // controller lies below as the root.
  void show(const SnsAccount& account) {
    screen = std::make_shared<YQBindAccountViewController>();
    screen->snsAccount = account;
    world.show(std::make_shared<platform::ViewController>());
    world.push(screen);
  }
  // Lays out first, because the table can only hand back a cell that exists. The result is null
  // when the row holds another kind of cell.
  std::shared_ptr<platform::TextField> field(int row) {
    world.driver.layout();
    auto cell = std::dynamic_pointer_cast<YQLoginTextFieldCell>(
        screen->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
    return cell ? cell->textField() : nullptr;
  }
  // A failed ASSERT in here ends only this helper, not the test that called it. Row 0 takes the
  // user name and row 1 the password.
  void type(const std::string& user, const std::string& password) {
    ASSERT_TRUE(world.driver.type(field(0), user));
    ASSERT_TRUE(world.driver.type(field(1), password));
  }
  std::size_t binds() { return world.service.requests("POST", kBind).size(); }

  AccountWorld world;
  std::shared_ptr<YQBindAccountViewController> screen;
  int notifications = 0;
};

const SnsAccount kWechat{"wxsession", "u-w", "o-w", "union-w", "微信用户", ""};

TEST_F(BindAccountTest, ButtonFollowsBothFields) {
  show(kWechat);
  EXPECT_EQ(screen->title(), "绑定已有帐号");
  EXPECT_FALSE(screen->bindButton()->isEnabled());
  ASSERT_TRUE(world.driver.type(field(0), "sample"));
  EXPECT_FALSE(screen->bindButton()->isEnabled());
  // Three spaces do not count as an entry: the button stays disabled until the password has
  // something other than whitespace.
  ASSERT_TRUE(world.driver.type(field(1), "   "));
  EXPECT_FALSE(screen->bindButton()->isEnabled());
  ASSERT_TRUE(world.driver.type(field(1), "secret1"));
  EXPECT_TRUE(screen->bindButton()->isEnabled());
  EXPECT_TRUE(field(1)->isSecureTextEntry());
}

// One length lies below the accepted range and one above it. Both pass the button's check for
// non-blank text, so the refusal comes from the tap.
TEST_F(BindAccountTest, PasswordsOfFiveAndTwentyOneCharactersAreRefusedLocally) {
  show(kWechat);
  for (const std::string& password : {std::string("12345"), std::string(21, 'a')}) {
    type("sample", password);
    ASSERT_TRUE(world.driver.tap(screen->bindButton()));
    EXPECT_TRUE(world.waitForMessage("密码为6-30位的数字、字母或下划线")) << password;
    // Lets the first message disappear, or the wait in the second round would be met by the
    // message left from the first.
    world.driver.advance(3);
  }
  // Gives a request that was sent by mistake time to reach the service, so that the count of zero
  // is not simply read too early.
  world.pause(0.2);
  EXPECT_EQ(binds(), 0u);
  EXPECT_TRUE(screen->bindButton()->isEnabled());
}

// One platform's account with the three values that must come out of it in the request: type,
// identifier and avatar.
struct BodyCase {
  const char* name;
  SnsAccount account;
  const char* type;
  const char* identifier;
  const char* avatar;
};

class BindBodyTest : public BindAccountTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BindBodyTest, SendsThePlatformsTypeAndIdentifierAndSignsInQuietly) {
  const auto& c = GetParam();
  world.service.on("POST", kBind, FakeAnswer::json({{"user_id", "9"}, {"token", "t9"}}));
  show(c.account);
  // The leading space is deliberate input: the body below expects " sample", so the user name is
  // sent untrimmed.
  type(" sample", "secret1");
  ASSERT_TRUE(world.driver.tap(screen->bindButton()));
  ASSERT_TRUE(world.waitFor([&] { return world.mainScreensMade == 1; }));
  const auto requests = world.service.requests("POST", kBind);
  ASSERT_EQ(requests.size(), 1u);
  // Compares the whole object, so an extra or a missing field fails as well as a wrong value. An
  // account without an avatar still sends sns_avatar as an empty string.
  EXPECT_EQ(requests[0].json(), (json{{"bind_type", "bindonly"},
                                      {"sns_user_id", c.identifier},
                                      {"type", c.type},
                                      {"account_type", "user_name"},
                                      {"account", " sample"},
                                      {"password", "secret1"},
                                      {"sns_avatar", c.avatar}}));
  EXPECT_EQ(YQGlobalConfig::userId(), "9");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "t9");
  // This path signs the user in without posting the sign-in notification, and the loop below
  // checks that no sign-in event reaches the statistics either.
  EXPECT_EQ(notifications, 0);
  // rfind with position 0 can match only at the start of the text, so this rejects events that
  // begin with "signIn" and ignores the word further in.
  for (const auto& event : world.statistics->events())
    EXPECT_EQ(event.rfind("signIn", 0), std::string::npos) << event;
  // The overlay lies over the new main tab screen for its 1.5 s.
  world.driver.advance(1.4);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeMainScreen>(world.window->rootViewController()));
  EXPECT_TRUE(world.hasMessage("绑定中..."));
  // 1.4 + 0.5 = 1.9 s, which is past the overlay's 1.5 s and leaves room for its fade.
  world.driver.advance(0.5);
  EXPECT_FALSE(world.hasMessage("绑定中..."));
  EXPECT_FALSE(world.logMentions("secret1"));
}

// Each platform takes its identifier from a different place in the account: wechat sends the
// fourth value ("union-w"), qq the third ("open-q") and sina the second ("weibo-7"). For sina the
// type changes too, to "weibo". The lambda turns the case name into the test name, so names must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Platforms, BindBodyTest,
    ::testing::Values(BodyCase{"wechat", kWechat, "wechat", "union-w", ""},
                      BodyCase{"qq",
                               {"qq", "u-q", "open-q", "", "", "http://i/q.png"},
                               "qq",
                               "open-q",
                               "http://i/q.png"},
                      BodyCase{
                          "weibo", {"sina", "weibo-7", "", "", "", ""}, "weibo", "weibo-7", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer of the service and the message it must lead to.
struct FailureCase {
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class BindFailureTest : public BindAccountTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BindFailureTest, ShowsItsMessageForOneAndAHalfSecondsAndStays) {
  const auto& c = GetParam();
  world.service.on("POST", kBind, c.answer);
  show(kWechat);
  type("sample", "secret1");
  ASSERT_TRUE(world.driver.tap(screen->bindButton()));
  ASSERT_TRUE(world.waitForMessage(c.message));
  world.driver.advance(1.4);
  EXPECT_TRUE(world.hasMessage(c.message));
  world.driver.advance(0.5);  // the delay and the fade
  // Checks for an empty list rather than for this one message, so a progress overlay left behind
  // would fail here too.
  EXPECT_TRUE(world.messages().empty());
  EXPECT_EQ(world.top(), screen);
  EXPECT_EQ(world.mainScreensMade, 0);
  // Matters most for the withoutToken case: its answer carries user id "9", yet nothing may be
  // saved unless the token came with it.
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_TRUE(screen->bindButton()->isEnabled());
  EXPECT_EQ(field(0)->text(), "sample");
}

// Known codes have their own text and an unknown code falls back to the general one. The last two
// cases are not error answers: they lack the user id or the token, and their message differs from
// the fallback by its closing exclamation mark.
INSTANTIATE_TEST_SUITE_P(
    Answers, BindFailureTest,
    ::testing::Values(
        FailureCase{"hasExist", FakeAnswer::json({{"code", "AccountHasExist"}}, 400),
                    "帐号已绑定，无需再次绑定"},
        FailureCase{"notExist", FakeAnswer::json({{"code", "AccountNotExist"}}, 404),
                    "星果帐号不存在"},
        FailureCase{"invalidPassword", FakeAnswer::json({{"code", "InvalidPassword"}}, 401),
                    "无效密码"},
        FailureCase{"otherCode", FakeAnswer::json({{"code", "Else"}}, 400), "绑定失败"},
        FailureCase{"withoutUserId", FakeAnswer::json({{"result", "ok"}}), "绑定失败！"},
        FailureCase{"withoutToken", FakeAnswer::json({{"user_id", "9"}}), "绑定失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BindAccountTest, NoAnswerShowsTheServiceIsBusyAndStays) {
  show(kWechat);
  type("sample", "secret1");
  // Stopped only after the form is filled, so the tap finds no service and gets no answer, unlike
  // the cases above, where an answer with an error arrives.
  world.service.stop();
  ASSERT_TRUE(world.driver.tap(screen->bindButton()));
  ASSERT_TRUE(world.waitForMessage("额，服务器忙~~"));
  world.driver.advance(2);
  EXPECT_FALSE(world.hasMessage("额，服务器忙~~"));
  EXPECT_EQ(world.top(), screen);
}

// The platform name is checked before anything is sent: "facebook" matches none of the supported
// ones, so the failure message comes without the progress overlay and without a request.
TEST_F(BindAccountTest, RecordOfAnotherPlatformSendsNothing) {
  show({"facebook", "u", "o", "n", "", ""});
  type("sample", "secret1");
  ASSERT_TRUE(world.driver.tap(screen->bindButton()));
  EXPECT_TRUE(world.waitForMessage("绑定失败"));
  EXPECT_FALSE(world.hasMessage("绑定中..."));
  world.pause(0.2);
  EXPECT_EQ(binds(), 0u);
}

TEST_F(BindAccountTest, ReportsItsPage) {
  show(kWechat);
  EXPECT_EQ(world.statistics->events().back(), "begin account.bindLirana");
}

}  // namespace
