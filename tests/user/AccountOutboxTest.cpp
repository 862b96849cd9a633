// A child's add whose answer was lost belongs to the account that sent it: a sign-out from the
// settings screen ends that account's outbox, another account's sign-in sends, looks for or
// deletes nothing of it, and the first account's next sign-in resumes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../account/BabyTestSupport.h"
#include "UserTestWorld.h"
#include "account/YQBabyEditViewController.h"
#include "account/YQBabyTextFieldCell.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQDBManager.h"
#include "platform/base/Crypto.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"
#include "service/YQRequest.h"
#include "service/YQUnsettledCall.h"
#include "user/YQSysSettingViewController.h"

namespace {

using babytest::ChildrenService;
using babytest::kBabiesPath;
using nlohmann::json;
using usertest::UserWorld;

std::string authorizationOf(const std::string& userId, const std::string& token) {
  return "YWAPI " + platform::Crypto::base64Encode(userId + ":" + token);
}

class AccountOutboxTest : public ::testing::Test {
 protected:
  ~AccountOutboxTest() override { YQAccountOutbox::resetForTesting(); }

  // 添加 of a new child 朵朵 on the child form: its add leaves, and its answer (cut) came.
  void addChild() {
    world.show(std::make_shared<platform::ViewController>());
    auto form = std::make_shared<YQBabyEditViewController>(nullptr);
    world.push(form);
    auto name = std::dynamic_pointer_cast<YQBabyTextFieldCell>(
        form->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(name);
    ASSERT_TRUE(world.driver.type(name->textField(), "朵朵"));
    world.driver.endEditing();
    ASSERT_TRUE(world.driver.tap(form->tableView()->cellForRowAtIndexPath({0, 1})));
    form->datePicker()->datePicker()->pick(*platform::Dates::parse("2022-01-10", "yyyy-MM-dd"));
    ASSERT_TRUE(world.driver.tap("完成"));
    ASSERT_TRUE(world.driver.tap(form->doneButton()));
    ASSERT_TRUE(world.waitForRequests("POST", kBabiesPath, 1));
    ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
    world.driver.advance(3);
  }
  // "退出登录" on the settings screen, confirmed.
  void signOut() {
    // The messages shown meanwhile have gone (they take the touches while shown).
    for (int i = 0; i < 20 && !world.messages().empty(); ++i) {
      world.driver.advance(1);
      world.pause(0.05);
    }
    world.show(std::make_shared<platform::ViewController>());
    world.push(std::make_shared<YQSysSettingViewController>());
    world.driver.advance(1);
    auto touch = world.driver.tap("退出登录");
    ASSERT_TRUE(touch) << touch.reason;
    world.driver.advance(1);
    ASSERT_TRUE(world.driver.answerAlert("退出"));
    world.driver.advance(1);
  }
  void signIn(const std::string& userId, const std::string& token) {
    YQSignInSuccess::run(YQSignInSuccess::passwordSignIn(), {{"user_id", userId}, {"token", token}},
                         {});
    world.driver.settle();
  }
  // Moves the clock a call's life on, a few seconds at a time, letting the service answer.
  void aLifeLater() {
    for (int i = 0; i < 40; ++i) {
      world.driver.advance(2);
      platform::testing::ServiceAnswers::wait();
    }
    world.pause(0.2);
  }
  std::size_t callsWith(const std::string& authorization) {
    std::size_t n = 0;
    for (const auto& request : world.service.requests()) {
      if (request.path.starts_with(kBabiesPath) && request.header("Authorization") == authorization)
        ++n;
    }
    return n;
  }

  UserWorld world;
};

TEST_F(AccountOutboxTest, AnotherAccountSignedInAfterASignOutCallsNothingOfTheFirstsRows) {
  auto children = ChildrenService::on(world.service);
  addChild();
  signOut();
  signIn("10", "token-10");
  children->store();
  aLifeLater();
  aLifeLater();
  EXPECT_EQ(callsWith(authorizationOf("10", "token-10")), 0u)
      << "nothing of account 9 is sent or looked for with account 10's token";
  EXPECT_EQ(children->count(), 0u);
  EXPECT_EQ(YQDBManager::manager().objectsAtTable(YQOutbox::tableName("9")).value().size(), 1u)
      << "the row waits for its account";

  // Account 9 signs in again: its row is looked for, and the child added once, as account 9.
  signOut();
  signIn("9", "token-9b");
  aLifeLater();
  ASSERT_TRUE(world.waitFor([&] { return children->count() == 1; }));
  aLifeLater();
  EXPECT_EQ(children->count(), 1u);
  EXPECT_EQ(callsWith(authorizationOf("10", "token-10")), 0u);
  EXPECT_EQ(world.service.requests("POST", kBabiesPath).size(), 2u);
  EXPECT_EQ(world.service.requests("POST", kBabiesPath).back().header("Authorization"),
            authorizationOf("9", "token-9b"));
}

// Without a sign-out (the token expired and another account signed in at the sign-in screen),
// the first account's outbox makes no call either once another account is signed in.
TEST_F(AccountOutboxTest, AnotherAccountSignedInWithoutASignOutCallsNothingOfTheFirstsRows) {
  auto children = ChildrenService::on(world.service);
  addChild();
  signIn("10", "token-10");
  children->store();
  aLifeLater();
  aLifeLater();
  EXPECT_EQ(callsWith(authorizationOf("10", "token-10")), 0u);
  EXPECT_EQ(children->count(), 0u);
}

}  // namespace
