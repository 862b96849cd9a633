/*
 * Exercises the screen where a signed-in user changes the password, against a fake service. The
 * fixture pushes it above a settings screen, so leaving it can be seen as a return to that screen.
 * Entries are checked locally first, and only a password that passes leads to a request. The
 * answer then decides between a message with a delayed return and a message that leaves the form
 * as it was.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQChangePasswodViewController.h"
#include "account/YQTextFieldCell.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextMetrics.h"
#include "service/YQAccessToken.h"

using accounttest::AccountWorld;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kUpdate = "/account/v1/update_password";

// Fixture whose screen is already on display when a test body starts.
class ChangePasswordTest : public ::testing::Test {
 protected:
  // The id and token are saved first, and the success test compares them again at the end to show
  // that the change does not sign the user out.
  void SetUp() override {
    YQGlobalConfig::saveUserId(std::string("5"));
    YQAccessToken::manager().save(std::string("t5"));
    settings = std::make_shared<platform::ViewController>();
    world.show(settings);
    screen = std::make_shared<YQChangePasswodViewController>();
    world.push(screen);
  }
  // Each entry is the single row of its own section: 0 is the old password, 1 the new one. Layout
  // comes first so that the cell exists.
  std::shared_ptr<YQTextFieldCell> cell(int section) {
    world.driver.layout();
    return std::dynamic_pointer_cast<YQTextFieldCell>(
        screen->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, section)));
  }
  void type(const std::string& oldOne, const std::string& newOne) {
    ASSERT_TRUE(world.driver.type(cell(0)->textField(), oldOne));
    ASSERT_TRUE(world.driver.type(cell(1)->textField(), newOne));
  }
  bool tapDone() { return static_cast<bool>(world.driver.tap(screen->doneButton())); }
  std::size_t updates() { return world.service.requests("POST", kUpdate).size(); }

  AccountWorld world;
  std::shared_ptr<platform::ViewController> settings;
  std::shared_ptr<YQChangePasswodViewController> screen;
};

TEST_F(ChangePasswordTest, RowsAreTitledAndTheButtonNeedsBothEntries) {
  EXPECT_EQ(screen->title(), "修改密码");
  EXPECT_EQ(cell(0)->leftTitle(), "旧密码");
  EXPECT_EQ(cell(1)->leftTitle(), "新密码");
  EXPECT_TRUE(cell(1)->textField()->isSecureTextEntry());
  // The title's width in its font plus 15.
  EXPECT_DOUBLE_EQ(cell(0)->leftView()->frame().size.width,
                   platform::TextMetrics::width("旧密码", platform::Font::system(16)) + 15);
  EXPECT_FALSE(screen->doneButton()->isEnabled());
  ASSERT_TRUE(world.driver.type(cell(0)->textField(), "old-pass"));
  EXPECT_FALSE(screen->doneButton()->isEnabled());
  // Spaces and a line break count as empty, so the button stays disabled.
  ASSERT_TRUE(world.driver.type(cell(1)->textField(), " \n "));
  EXPECT_FALSE(screen->doneButton()->isEnabled());
  ASSERT_TRUE(world.driver.type(cell(1)->textField(), "new-pass"));
  EXPECT_TRUE(screen->doneButton()->isEnabled());
  EXPECT_EQ(screen->doneButton()->backgroundColor(), yq_themeColor());
}

// Two separate rules meet here. Typing cuts 35 characters to 30 without a message, and the tap
// then refuses what is left, as it does a password of five.
TEST_F(ChangePasswordTest, LongNewPasswordsAreCutSilentlyThenRefusedLocally) {
  type("old-pass", std::string(35, 'x'));
  EXPECT_EQ(cell(1)->textField()->text(), std::string(30, 'x'));
  // The screen keeps its own copy of the entry, which must follow the cut text and not the 35
  // characters typed.
  EXPECT_EQ(screen->password.get(), std::string(30, 'x'));
  EXPECT_TRUE(world.messages().empty());
  ASSERT_TRUE(tapDone());
  EXPECT_TRUE(world.waitForMessage("密码为6-30位的数字、字母或下划线"));
  // Clears the first message, because the second refusal uses the same text and would otherwise
  // seem to have arrived already.
  world.driver.advance(3);
  ASSERT_TRUE(world.driver.type(cell(1)->textField(), "12345"));
  ASSERT_TRUE(tapDone());
  EXPECT_TRUE(world.waitForMessage("密码为6-30位的数字、字母或下划线"));
  world.pause(0.2);
  EXPECT_EQ(updates(), 0u);
}

TEST_F(ChangePasswordTest, SuccessSaysSoAndReturnsOneSecondLater) {
  world.service.on("POST", kUpdate, FakeAnswer::json({{"message", "success"}}));
  // The same text for both entries: the screen does not compare them and leaves that judgement to
  // the service.
  type("same-pass", "same-pass");
  ASSERT_TRUE(tapDone());
  ASSERT_TRUE(world.waitForMessage("密码修改成功"));
  const auto requests = world.service.requests("POST", kUpdate);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].json(),
            (json{{"old_password", "same-pass"}, {"new_password", "same-pass"}}));
  // At 0.9 s the screen must still be there. At 0.9 + 0.5 = 1.4 s the one-second delay is over and
  // the settings screen is back on top.
  world.driver.advance(0.9);
  EXPECT_EQ(world.top(), screen);
  world.driver.advance(0.5);
  EXPECT_EQ(world.top(), settings);
  EXPECT_EQ(YQGlobalConfig::userId(), "5");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "t5");
  // Neither password may turn up in the log.
  EXPECT_FALSE(world.logMentions("same-pass"));
}

// An answer that is not a success, with the message it must produce.
struct Refusal {
  const char* name;
  FakeAnswer answer;
  const char* message;
};

class ChangePasswordRefusalTest : public ChangePasswordTest,
                                  public ::testing::WithParamInterface<Refusal> {};

TEST_P(ChangePasswordRefusalTest, ShowsItsMessageAndKeepsBothEntries) {
  const auto& c = GetParam();
  world.service.on("POST", kUpdate, c.answer);
  type("old-pass", "new-pass");
  ASSERT_TRUE(tapDone());
  ASSERT_TRUE(world.waitForMessage(c.message));
  // Well past the delay after which a success would leave the screen, so the checks below show
  // that a refusal keeps the user here with the entries intact.
  world.driver.advance(3);
  EXPECT_EQ(world.top(), screen);
  EXPECT_EQ(cell(0)->textField()->text(), "old-pass");
  EXPECT_EQ(cell(1)->textField()->text(), "new-pass");
  EXPECT_TRUE(screen->doneButton()->isEnabled());
}

// The message in the body decides, not the status alone: two answers with status 400 get different
// texts, and an answer without "success" in its message counts as a failure even though it reports
// no error.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChangePasswordRefusalTest,
    ::testing::Values(
        Refusal{"wrongOld", FakeAnswer::json({{"message", "密码错误"}}, 400), "旧密码错误"},
        Refusal{"other", FakeAnswer::json({{"message", "busy"}}, 400), "密码修改失败"},
        Refusal{"okWithoutSuccess", FakeAnswer::json({{"result", "ok"}}), "密码修改失败"},
        Refusal{"serverError", FakeAnswer::empty(500), "密码修改失败"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
