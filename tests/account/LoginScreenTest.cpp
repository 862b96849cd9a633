/*
 * Exercises the password sign-in screen from typing to the swap of the window's root. The fixture
 * gives the account-source check a default answer and pushes the screen over a plain root; tests
 * then type into the table's fields and wait for the fake service's answers. One group of tests
 * covers that check and its activation alert, another the failed and successful replies to the
 * login request. User id, token, saved name and settings are shared state, so a saved name must be
 * in place before the screen is shown.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AccountTestWorld.h"
#include "account/YQActiveMobileViewController.h"
#include "account/YQForgetPasswordViewController.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQLoginViewController.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/Folders.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "service/YQAccessToken.h"

using accounttest::AccountWorld;
using accounttest::FakeMainScreen;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// The number that the fixture's default handler reports as an outside account; other account names
// get is_sns 0.
constexpr const char* kSnsMobile = "13812345678";

class LoginScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler searches the whole request target for the number, so it depends on neither the
    // parameter's name nor its position.
    world.service.on("GET", "/account/v1/is_sns_account", [](const auto& request) {
      const bool sns = request.target.find(kSnsMobile) != std::string::npos;
      return FakeAnswer::json({{"is_sns", sns ? 1 : 0}});
    });
  }
  // A plain controller is shown first so that the login screen is pushed and has something beneath
  // it. The name is assigned before the push because the screen fills its first row from it;
  // without an argument the property is left untouched.
  void showLogin(std::optional<std::string> userName = std::nullopt) {
    login = std::make_shared<YQLoginViewController>();
    if (userName) login->userName = userName;
    world.show(std::make_shared<platform::ViewController>());
    world.push(login);
  }
  // Row 0 holds the account name and row 1 the password. Layout runs first so that the cell can be
  // found, and the result is null when the row has no cell of the expected type.
  std::shared_ptr<platform::TextField> field(int row) {
    world.driver.layout();
    auto cell = std::dynamic_pointer_cast<YQLoginTextFieldCell>(
        login->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)));
    return cell ? cell->textField() : nullptr;
  }
  // A failed ASSERT leaves only this helper, not the calling test, so the test would go on to its
  // next statement with incomplete fields.
  void typeCredentials(const std::string& user, const std::string& password) {
    ASSERT_TRUE(world.driver.type(field(0), user));
    ASSERT_TRUE(world.driver.type(field(1), password));
  }
  std::size_t sourceChecks() {
    return world.service.requests("GET", "/account/v1/is_sns_account").size();
  }

  AccountWorld world;
  std::shared_ptr<YQLoginViewController> login;
};

TEST_F(LoginScreenTest, ButtonIsEnabledOnlyWithBothFieldsFilled) {
  showLogin();
  EXPECT_EQ(login->title(), "登录");
  auto button = login->loginButton();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), platform::Color::rgb(238, 145, 145));
  EXPECT_EQ(field(0)->placeholder(), "星果用户名/手机号/邮箱");
  EXPECT_TRUE(field(1)->isSecureTextEntry());

  ASSERT_TRUE(world.driver.type(field(0), "lily"));
  EXPECT_FALSE(button->isEnabled());
  // Three spaces do not count as a filled password. The following x is appended to them, and that
  // text is enough to enable the button.
  ASSERT_TRUE(world.driver.type(field(1), "   "));
  EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(world.driver.type(field(1), "x"));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), yq_themeColor());
  ASSERT_TRUE(world.driver.clear(field(0)));
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(world.statistics->events().back(), "begin account.login");
}

// Saving the name before the screen appears is what makes it the remembered one. No typing happens
// here, so the request behind the alert can only come from the prefilled number.
TEST_F(LoginScreenTest, RememberedMobileIsFilledInAndCheckedBeforeAnyTyping) {
  YQSignInSuccess::saveUserName(std::string(kSnsMobile));
  showLogin();
  EXPECT_EQ(field(0)->text(), kSnsMobile);
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  auto alert = world.driver.visibleAlert();
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "激活帐号，获取学习资源");
  ASSERT_EQ(alert->actions().size(), 1u);
  ASSERT_TRUE(world.driver.answerAlert("激活"));
  world.driver.advance(1);
  auto activation = world.topAs<YQActiveMobileViewController>();
  ASSERT_TRUE(activation);
  EXPECT_EQ(activation->mobile.get(), kSnsMobile);
  EXPECT_EQ(activation->progress, 0);
}

// Two names compete: the saved one and the one handed in, which wins. Although it is the number
// that would raise the alert, no check goes out, because a name handed in is not an edit.
TEST_F(LoginScreenTest, UserNameHandedInIsKeptAndNotCheckedUntilEdited) {
  YQSignInSuccess::saveUserName(std::string("someone"));
  showLogin(std::string(kSnsMobile));
  EXPECT_EQ(field(0)->text(), kSnsMobile);
  EXPECT_FALSE(login->loginButton()->isEnabled());
  world.driver.advance(0.5);
  EXPECT_EQ(sourceChecks(), 0u);
  EXPECT_FALSE(world.driver.visibleAlert());
}

// Guards against a late answer. The check for 13812345678 takes 0.3 seconds, and by then a 9 has
// been added, so the answer belongs to a text that is no longer in the field and must not raise an
// alert.
TEST_F(LoginScreenTest, OnlyTheNumberStillInTheFieldRaisesTheAlert) {
  world.service.on("GET", "/account/v1/is_sns_account",
                   FakeAnswer::json({{"is_sns", 1}}).after(0.3));
  showLogin();
  ASSERT_TRUE(world.driver.type(field(0), "1381234567"));
  ASSERT_TRUE(world.driver.type(field(0), "8"));  // a valid number: one check goes out
  ASSERT_TRUE(world.driver.type(field(0), "9"));  // twelve digits: no longer a number
  // Exactly one check is expected: the ten-digit and twelve-digit texts cause none. Waiting for it
  // first makes the later absence of an alert meaningful, since an answer is known to be on its
  // way.
  ASSERT_TRUE(world.waitFor([&] { return sourceChecks() == 1; }));
  world.pause(0.6);  // lets the answer arrive
  EXPECT_FALSE(world.driver.visibleAlert());
}

TEST_F(LoginScreenTest, TypingAnOutsideAccountNumberOffersActivationOnce) {
  showLogin();
  ASSERT_TRUE(world.driver.type(field(0), kSnsMobile));
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  // Kept so that the alert can be compared by identity later; a second alert with the same words
  // would still be a different object.
  const auto first = world.driver.visibleAlert();
  // Another answer for the same number does not stack a second alert.
  login->userName = std::string(kSnsMobile);
  // Assigning the property starts a check of its own even though the number is unchanged, so the
  // count goes from one to two. The pause then leaves time for that second answer to be handled.
  ASSERT_TRUE(world.waitFor([&] { return sourceChecks() == 2; }));
  world.pause(0.3);
  EXPECT_EQ(world.driver.visibleAlert(), first);
}

// Pairs a scripted reply to the login request with the text the overlay must show for it. The name
// only labels the generated test.
struct LoginFailureCase {
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class LoginFailureTest : public LoginScreenTest,
                         public ::testing::WithParamInterface<LoginFailureCase> {};

// Follows one failed attempt through its whole life: button off and overlay up while the request
// runs, then the message with the button back on, then the overlay gone and no trace of a sign-in
// left behind.
TEST_P(LoginFailureTest, ShowsTheCodesMessageForOneSecondAndStoresNothing) {
  world.service.on("POST", "/account/v1/login", GetParam().answer);
  showLogin();
  typeCredentials("lily", "secret-pw");
  ASSERT_TRUE(world.driver.tap(login->loginButton()));
  EXPECT_FALSE(login->loginButton()->isEnabled());
  auto hud = login->hud();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->label()->text(), "登录中...");
  EXPECT_DOUBLE_EQ(hud->offset().y, -100);
  // The overlay first shows progress and changes to text mode once the reply has been handled, so
  // the mode is the signal to wait for. The same overlay object is reused, which is why the
  // pointer taken earlier still works.
  ASSERT_TRUE(world.waitFor([&] { return hud->mode() == platform::ProgressHUDMode::Text; }));
  EXPECT_EQ(hud->label()->text(), GetParam().message);
  EXPECT_TRUE(login->loginButton()->isEnabled());
  // The message lasts one second: after 0.9 it is still attached, and after a further 0.5, 1.4 in
  // total, it has been removed.
  world.driver.advance(0.9);
  EXPECT_TRUE(hud->superview());
  world.driver.advance(0.5);
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQAccessToken::manager().accessToken());
  EXPECT_FALSE(YQSignInSuccess::localUserName());
  EXPECT_EQ(world.mainScreensMade, 0);
}

// Two codes have texts of their own, and any other refusal or an empty 500 falls back to the
// general one. The last two rows carry a user id but no usable token: a missing token and an empty
// one both count as failure.
INSTANTIATE_TEST_SUITE_P(
    ByCode, LoginFailureTest,
    ::testing::Values(
        LoginFailureCase{"AccountNotExist", FakeAnswer::json({{"code", "AccountNotExist"}}, 400),
                         "用户名不存在"},
        LoginFailureCase{"InvalidPassword", FakeAnswer::json({{"code", "InvalidPassword"}}, 400),
                         "用户密码错误"},
        LoginFailureCase{"OtherCode", FakeAnswer::json({{"code", "Locked"}}, 403), "登录失败"},
        LoginFailureCase{"NoAnswer", FakeAnswer::empty(500), "登录失败"},
        LoginFailureCase{"UserIdWithoutToken", FakeAnswer::json({{"user_id", "42"}}), "登录失败"},
        LoginFailureCase{"EmptyToken", FakeAnswer::json({{"user_id", "42"}, {"token", ""}}),
                         "登录失败"}),
    [](const auto& info) { return std::string(info.param.name); });

// This code has its own test because it leads to an alert instead of an overlay text. The typed
// name is passed on to the activation screen as it is, even when it is not a phone number, as lily
// shows.
TEST_F(LoginScreenTest, EmptyPasswordAnswerOffersActivationForTheTypedName) {
  world.service.on("POST", "/account/v1/login", FakeAnswer::json({{"code", "EmptyPassword"}}, 400));
  showLogin();
  typeCredentials("lily", "secret-pw");
  ASSERT_TRUE(world.driver.tap(login->loginButton()));
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  EXPECT_EQ(world.driver.visibleAlert()->message(), "激活帐号，获取学习资源");
  ASSERT_TRUE(world.driver.answerAlert("激活"));
  world.driver.advance(1);
  ASSERT_TRUE(world.topAs<YQActiveMobileViewController>());
  EXPECT_EQ(world.topAs<YQActiveMobileViewController>()->mobile.get(), "lily");
}

// Takes a snapshot from inside the sign-in notification to pin the order of steps. User id, token
// and statistics event are already set at that moment, while the saved name, the main screen and
// the new root are still to come.
TEST_F(LoginScreenTest, SuccessRunsThePasswordStepsInOrderAndSwapsTheRootLater) {
  world.service.on("POST", "/account/v1/login",
                   FakeAnswer::json({{"user_id", 42}, {"token", "tok-1"}}));
  std::vector<std::string> atNotification;
  // Starts as a string so that the later null check proves the notification delivered null, not
  // that the observer never ran.
  json userInfo = "unset";
  // The observer captures local variables by reference, so it has to be removed before the test
  // returns; the fixture's address serves as the key for removing it.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
      [&](const platform::Notification& note) {
        userInfo = note.userInfo;
        atNotification = {YQGlobalConfig::userId().value_or("-"),
                          YQAccessToken::manager().accessToken().value_or("-"),
                          world.statistics->events().back(),
                          YQSignInSuccess::localUserName().value_or("-"),
                          std::to_string(world.mainScreensMade),
                          world.window->rootViewController() == world.nav ? "nav" : "other"};
      });
  showLogin();
  typeCredentials("lily", "secret-pw");
  ASSERT_TRUE(world.driver.tap(login->loginButton()));
  ASSERT_TRUE(world.waitFor([&] { return !atNotification.empty(); }));
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));

  // The numeric user_id 42 arrives as the text 42. The dash means that no name was saved yet, and
  // nav means that the window still showed the old navigation stack.
  EXPECT_EQ(atNotification,
            (std::vector<std::string>{"42", "tok-1", "signIn 42 syw-ios", "-", "0", "nav"}));
  EXPECT_TRUE(userInfo.is_null());
  // These steps follow the notification and are done by the time the wait returns. The root is
  // different: the new main screen already exists, but it is installed only after the clock moves
  // on.
  EXPECT_EQ(YQSignInSuccess::localUserName(), "lily");
  EXPECT_EQ(world.mainScreensMade, 1);
  EXPECT_TRUE(login->loginButton()->isEnabled());
  world.driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeMainScreen>(world.window->rootViewController()));

  const auto request = world.service.requests("POST", "/account/v1/login").at(0);
  EXPECT_EQ(request.json(), (json{{"account", "lily"}, {"password", "secret-pw"}}));
  // The login request must go out without an Authorization header, since there is no token to send
  // before sign-in.
  EXPECT_FALSE(request.header("Authorization"));
}

// Debug output is switched on first so that the log is at its most talkative when it is searched
// for the password and the token.
TEST_F(LoginScreenTest, PasswordsNeverReachTheSettingsFileOrTheLog) {
  YQGlobalConfig::setEnableDebug(true);
  platform::Log::setDebugEnabled(true);
  world.service.on("POST", "/account/v1/login",
                   FakeAnswer::json({{"user_id", "42"}, {"token", "tok-1"}}));
  showLogin();
  typeCredentials("lily", "pw-Zq81x!");
  ASSERT_TRUE(world.driver.tap(login->loginButton()));
  ASSERT_TRUE(world.waitFor([&] { return world.mainScreensMade == 1; }));
  // Forces pending settings onto the disk; without it the search could miss values that are still
  // held in memory.
  platform::UserDefaults::standard().synchronize();
  std::stringstream settings;
  // Reads every regular file below the temporary home into one string, so the search does not
  // depend on the name or place of the settings file.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world.home.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    settings << in.rdbuf();
  }
  EXPECT_EQ(settings.str().find("pw-Zq81x!"), std::string::npos);
  // Finding the saved name shows that the settings were written and read. Without this, the
  // missing password would also be explained by an empty folder.
  EXPECT_NE(settings.str().find("lily"), std::string::npos);
  EXPECT_FALSE(world.logMentions("pw-Zq81x!"));
  EXPECT_FALSE(world.logMentions("tok-1"));
}

TEST_F(LoginScreenTest, ForgetButtonOpensTheResetWithNothingHandedIn) {
  showLogin();
  ASSERT_TRUE(world.driver.tap("忘记密码？"));
  world.driver.advance(1);
  auto reset = world.topAs<YQForgetPasswordViewController>();
  ASSERT_TRUE(reset);
  // Progress 0 is the first step of the reset, and the unset number means that the user has to
  // type it there.
  EXPECT_EQ(reset->progress, 0);
  EXPECT_FALSE(reset->mobile.get());
}

// The account row cuts 35 characters to 31 and the password row cuts 33 to 30. The cut happens
// without a message, and the account property stays unset because the shortened text is not passed
// on.
TEST_F(LoginScreenTest, LongTextIsCutAtTheRowsLimits) {
  showLogin();
  ASSERT_TRUE(world.driver.type(field(0), std::string(35, 'a')));
  EXPECT_EQ(field(0)->text(), std::string(31, 'a'));
  EXPECT_FALSE(login->userName.get());  // the cut edit is not reported
  ASSERT_TRUE(world.driver.type(field(1), std::string(33, 'b')));
  EXPECT_EQ(field(1)->text(), std::string(30, 'b'));
  world.pause(0.3);
  EXPECT_TRUE(world.messages().empty());
}

}  // namespace
