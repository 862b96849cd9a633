/*
 * Checks the steps that follow an accepted sign-in reply: storing token and user id, recording
 * statistics, posting the notification, remembering the user name and swapping the root screen.
 * Which of these run, and in what order, depends on the variant passed in. The helper turns one
 * run into a list of strings by comparing the stores with their last known state whenever the
 * notification or the swap hook fires. The tests then compare that list with the order expected
 * for the variant.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "service/YQAccessToken.h"

using accounttest::AccountWorld;
using nlohmann::json;

namespace {

// What each variant did, in order, read from the stores as each step leaves them.
class YQSignInSuccessTest : public ::testing::Test {
 protected:
  // Starts from empty stores, as a new world provides; values left by an earlier run would be
  // listed as changes.
  std::vector<std::string> run(const YQSignInSuccess::Variant& variant, const json& reply) {
    std::vector<std::string> seen;
    std::optional<std::string> token;
    std::optional<std::string> userId;
    std::size_t statistics = 0;
    std::optional<std::string> userName;
    // Each observer of a step's effect notes the effects that came before it.
    auto note = [&] {
      // Changes found in one call are listed in the order of these checks; their place relative to
      // the swap and notification comes from when the call happens. In the password path the
      // notification finds token, userId and the event, and the later swap finds the user name.
      if (YQAccessToken::manager().accessToken() != token) {
        token = YQAccessToken::manager().accessToken();
        seen.push_back("token");
      }
      if (YQGlobalConfig::userId() != userId) {
        userId = YQGlobalConfig::userId();
        seen.push_back("userId");
      }
      if (world.statistics->events().size() != statistics) {
        statistics = world.statistics->events().size();
        seen.push_back(world.statistics->events().back());
      }
      if (YQSignInSuccess::localUserName() != userName) {
        userName = YQSignInSuccess::localUserName();
        seen.push_back("userName " + userName.value_or(""));
      }
    };
    // The callback refers to local variables of this function, so the observer has to be removed
    // before returning.
    platform::NotificationCenter::defaultCenter().addObserver(
        YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
        [&](const platform::Notification& n) {
          note();
          seen.push_back("notification " + n.userInfo.dump());
        });
    YQSignInSuccess::Context context;
    context.userName = "lily";
    // With this hook set, the real swap is replaced, so no main screen is made.
    context.rootSwap = [&] {
      note();
      seen.push_back("rootSwap");
    };
    YQSignInSuccess::run(variant, reply, context);
    // Catches effects that come after the last callback, or that happen without one.
    note();
    platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
    return seen;
  }

  AccountWorld world;
};

TEST_F(YQSignInSuccessTest, EachPathTakesItsStepsInItsOrder) {
  // The user id is a number here and a string in the other tests; both end up as "42" in the
  // event.
  const json reply = {{"user_id", 42}, {"token", "tok"}};
  EXPECT_EQ(run(YQSignInSuccess::passwordSignIn(), reply),
            (std::vector<std::string>{"token", "userId", "signIn 42 syw-ios", "notification null",
                                      "userName lily", "rootSwap"}));
}

TEST_F(YQSignInSuccessTest, ActivationRemembersNoUserName) {
  const json reply = {{"user_id", "42"}, {"token", "tok"}};
  // The context offers "lily" to this variant as well, but only the password path stores it.
  EXPECT_EQ(run(YQSignInSuccess::activation(), reply),
            (std::vector<std::string>{"token", "userId", "signIn 42 syw-ios", "notification null",
                                      "rootSwap"}));
}

TEST_F(YQSignInSuccessTest, RegistrationRequestsTheSwapBeforeItPostsTheReply) {
  const json reply = {{"user_id", "42"}, {"token", "tok"}};
  EXPECT_EQ(
      run(YQSignInSuccess::registration(), reply),
      (std::vector<std::string>{"token", "userId", "rootSwap", "notification " + reply.dump()}));
}

TEST_F(YQSignInSuccessTest, OutsideAccountsTakeTheirRows) {
  const json reply = {{"user_id", "42"}, {"token", "tok"}, {"binded", "yes"}};
  // Statistics come after the swap here, and the source text ends with a dash, unlike in the
  // password path.
  EXPECT_EQ(run(YQSignInSuccess::outsideBound(), reply),
            (std::vector<std::string>{"token", "userId", "rootSwap", "signIn 42 syw-ios-",
                                      "notification " + reply.dump()}));
}

TEST_F(YQSignInSuccessTest, BindingAnOutsideAccountSignsInToNoStatisticsAndPostsNothing) {
  const json reply = {{"user_id", "43"}, {"token", "t43"}};
  EXPECT_EQ(run(YQSignInSuccess::outsideBindExisting(), reply),
            (std::vector<std::string>{"token", "userId", "rootSwap"}));
}

TEST_F(YQSignInSuccessTest, NewAccountForAnOutsideAccountSignsInToNoStatisticsAndPostsNothing) {
  const json reply = {{"user_id", "44"}, {"token", "t44"}};
  EXPECT_EQ(run(YQSignInSuccess::outsideNewAccount(), reply),
            (std::vector<std::string>{"token", "userId", "rootSwap"}));
}

TEST_F(YQSignInSuccessTest, ReplyWithoutBothValuesDoesNothing) {
  // Missing, empty, blank, null and array values are all refused. An empty list shows that nothing
  // was stored and neither callback ran, so a half-valid reply leaves no partial sign-in.
  for (const json& reply :
       {json{{"user_id", "42"}}, json{{"token", "tok"}}, json{{"user_id", ""}, {"token", "tok"}},
        json{{"user_id", "42"}, {"token", "  "}}, json(nullptr),
        json{{"user_id", json::array()}, {"token", "tok"}}}) {
    EXPECT_FALSE(YQSignInSuccess::isAccepted(reply)) << reply.dump();
    EXPECT_TRUE(run(YQSignInSuccess::passwordSignIn(), reply).empty()) << reply.dump();
  }
  EXPECT_EQ(world.mainScreensMade, 0);
}

TEST_F(YQSignInSuccessTest, WithoutAHookTheRootSwapsToANewMainScreenOnALaterTurn) {
  auto root = std::make_shared<platform::ViewController>();
  world.show(root);
  // No context is given, so the default swap runs. The main screen is made at once, but the old
  // navigation stack stays the root until the clock advances.
  YQSignInSuccess::run(YQSignInSuccess::activation(), {{"user_id", "1"}, {"token", "t"}});
  EXPECT_EQ(world.mainScreensMade, 1);
  EXPECT_EQ(world.window->rootViewController(), world.nav);
  world.driver.advance(1);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<accounttest::FakeMainScreen>(world.window->rootViewController()));
}

}  // namespace
