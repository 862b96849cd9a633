/*
 * Covers sign-in through WeChat, QQ and Weibo, from the button on the opening screen to one of
 * three ends: signed in, sent to the bind choice, or stopped. The share client is scripted with
 * the login's outcome, the screen picks an identifier from the account it gets, and the fake
 * service says whether that identifier is bound. Scripts and service answers must be in place
 * before the tap. The fixture records each sign-in notification together with the root controller
 * at that moment, so tests can tell both whether a sign-in happened and when the root was swapped.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQBindAccountViewController.h"
#include "account/YQLogin_RegisterViewController.h"
#include "account/YQSignInSuccess.h"
#include "account/YQThirdAddAccountViewController.h"
#include "account/YQThirdLoginBindViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "service/YQAccessToken.h"

using accounttest::AccountWorld;
using accounttest::FakeMainScreen;
using nlohmann::json;
using platform::SnsAccount;
using platform::SocialShareClient;
using platform::testing::FakeAnswer;
using App = platform::SocialShareClient::App;

namespace {

// Shared by the scripted answers and the request counts, so both refer to the same endpoint.
constexpr const char* kCheck = "/account/v1/oauth_account";

// A client that keeps an account of another platform than the one asked.
class ForeignAccountClient : public platform::RecordingSocialShareClient {
 public:
  // Ignores the platform it is asked for and returns a qq account. Its identifiers are all filled
  // in, so the platform mismatch is the only reason to refuse it.
  std::optional<SnsAccount> account(const std::string&) const override {
    return SnsAccount{"qq", "u1", "o1", "n1", "someone", ""};
  }
};

// Base for the plain tests and for both parameterised groups below, which therefore start with the
// same installed applications and the same observer.
class OutsideSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opening screen has buttons only for installed applications, so this must happen before
    // showLanding.
    for (App app : {App::WeChat, App::QQ, App::Weibo}) world.social->setInstalled(app, true);
    platform::NotificationCenter::defaultCenter().addObserver(
        YQGlobalConfig::kSignInNotification, static_cast<const void*>(this),
        [this](const platform::Notification& n) {
          notes.push_back(n.userInfo);
          // Stored at notification time because the root is replaced afterwards; reading it later
          // would show only the final one.
          rootsAtNotification.push_back(world.window->rootViewController());
        });
  }
  // The observer captures the fixture, and the notification centre is shared between tests, so
  // leaving it registered would let a later notification reach a destroyed object.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  }
  void showLanding() {
    landing = std::make_shared<YQLogin_RegisterViewController>();
    world.show(landing);
  }
  std::size_t checks() { return world.service.requests("GET", kCheck).size(); }
  // Picks out the sign-in events, since screen events land in the same list. rfind with position 0
  // matches only at the start of the text, which makes it a prefix test.
  std::vector<std::string> signIns() {
    std::vector<std::string> out;
    for (const auto& event : world.statistics->events()) {
      if (event.rfind("signIn", 0) == 0) out.push_back(event);
    }
    return out;
  }

  AccountWorld world;
  std::shared_ptr<YQLogin_RegisterViewController> landing;
  std::vector<json> notes;
  std::vector<std::shared_ptr<platform::ViewController>> rootsAtNotification;
};

TEST_F(OutsideSignInTest, BoundWechatAccountSignsInAtOnce) {
  const json reply = {{"binded", "yes"}, {"token", "tw"}, {"user_id", "42"}};
  world.service.on("GET", kCheck, FakeAnswer::json(reply));
  // The values are platform, user id, open id, union id, name and icon. The three identifiers
  // differ so that the request below shows which of them was chosen.
  world.social->scriptLogin("wxsession", SocialShareClient::kSuccess,
                            {"", "u-w", "o-w", "union-w", "微信用户", "http://icon"});
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->wechatButton()));
  ASSERT_TRUE(world.waitFor([&] { return !notes.empty(); }));
  const auto requests = world.service.requests("GET", kCheck);
  ASSERT_EQ(requests.size(), 1u);
  // For WeChat the union id is sent: union-w appears in the query, not u-w or o-w. The type is
  // wechat even though the client was asked for wxsession.
  EXPECT_EQ(requests[0].target, std::string(kCheck) + "?sns_user_id=union-w&type=wechat");
  EXPECT_EQ(YQAccessToken::manager().accessToken(), "tw");
  EXPECT_EQ(YQGlobalConfig::userId(), "42");
  // The event ends in the platform's name, which sets it apart from a password sign-in. Comparing
  // the whole list also proves that it was logged once.
  EXPECT_EQ(signIns(), (std::vector<std::string>{"signIn 42 syw-ios-wechat"}));
  // The notification carries the service's complete reply as its user info, unlike the password
  // path, where it is null.
  EXPECT_EQ(notes, (std::vector<json>{reply}));
  // The swap waits for a later turn of the main queue.
  EXPECT_EQ(world.mainScreensMade, 1);
  EXPECT_EQ(rootsAtNotification.at(0), world.nav);
  world.driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeMainScreen>(world.window->rootViewController()));
}

// An account that is not bound signs nobody in. The record has to survive two hand-overs, first to
// the choice screen and then to whichever screen its buttons open, and both buttons are tried in
// one run.
TEST_F(OutsideSignInTest, UnboundWeiboAccountOpensTheBindChoiceWhoseButtonsHandOnTheRecord) {
  world.service.on("GET", kCheck, FakeAnswer::json({{"binded", "no"}}));
  world.social->scriptLogin("sina", SocialShareClient::kSuccess,
                            {"", "weibo-7", "", "", "微博用户", ""});
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->weiboButton()));
  ASSERT_TRUE(
      world.waitFor([&] { return world.topAs<YQThirdLoginBindViewController>() != nullptr; }));
  world.driver.advance(1);
  // For Weibo the plain user id is sent, and sina is translated to the type weibo.
  EXPECT_EQ(world.service.requests("GET", kCheck)[0].target,
            std::string(kCheck) + "?sns_user_id=weibo-7&type=weibo");
  auto choice = world.topAs<YQThirdLoginBindViewController>();
  EXPECT_EQ(choice->title(), "绑定帐号");
  ASSERT_TRUE(choice->snsAccount);
  EXPECT_EQ(choice->snsAccount->usid, "weibo-7");
  EXPECT_FALSE(world.nav->isNavigationBarHidden());
  EXPECT_TRUE(YQGlobalConfig::userId() == std::nullopt);
  EXPECT_TRUE(notes.empty());

  ASSERT_TRUE(world.driver.tap("绑定已有账户"));
  world.driver.advance(1);
  auto bind = world.topAs<YQBindAccountViewController>();
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind->snsAccount->usid, "weibo-7");
  // Returns to the same choice screen, so the second button is tested after the first has already
  // handed the record on.
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.tap("完善账户信息"));
  world.driver.advance(1);
  auto add = world.topAs<YQThirdAddAccountViewController>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->progress, 0);
  EXPECT_EQ(add->snsAccount->usid, "weibo-7");
  // The scripted platform name was empty, yet the record that arrives here says sina, the key the
  // login was started with.
  EXPECT_EQ(add->snsAccount->platformName, "sina");
}

// Checks each element against the one above it rather than against fixed positions, since label
// heights depend on their text. Only the first is tied to the top layout guide.
TEST_F(OutsideSignInTest, ChoiceLayoutFollowsTheColumn) {
  auto choice = std::make_shared<YQThirdLoginBindViewController>();
  world.show(choice);
  const double top = choice->topLayoutGuideLength();
  EXPECT_DOUBLE_EQ(choice->nameLabel()->frame().origin.y, top + 25);
  EXPECT_DOUBLE_EQ(
      choice->hadAccountLabel()->frame().origin.y,
      choice->nameLabel()->frame().origin.y + choice->nameLabel()->frame().size.height + 40);
  const auto had = choice->hadAccountButton()->frame();
  EXPECT_DOUBLE_EQ(had.size.height, 50);
  EXPECT_DOUBLE_EQ(had.origin.x, 10);
  // Ten points of margin on either side: the button starts at 10 and is 20 narrower than the view.
  EXPECT_DOUBLE_EQ(had.size.width, choice->view()->bounds().size.width - 20);
  EXPECT_DOUBLE_EQ(choice->noAccountButton()->frame().origin.y,
                   choice->noAccountLabel()->frame().origin.y +
                       choice->noAccountLabel()->frame().size.height + 12);
}

// Cancelling is the user's own choice, so it shows no message, unlike the failed logins below. The
// single recorded call proves that the tap reached the client and that the silence is not just a
// dead button.
TEST_F(OutsideSignInTest, CancelledQqLoginLeavesTheLandingScreenSilently) {
  world.social->setInstalled(App::WeChat, false);
  world.social->setInstalled(App::Weibo, false);
  world.social->scriptLogin("qq", SocialShareClient::kCancelled);
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->qqButton()));
  world.pause(0.3);
  EXPECT_EQ(world.social->calls().size(), 1u);
  EXPECT_EQ(checks(), 0u);
  EXPECT_EQ(world.top(), landing);
  EXPECT_TRUE(world.messages().empty());
}

// A login outcome that must be rejected before the service is asked. When foreign is set, the
// client's own fixed account is used and the scripted one has no effect.
struct UnusableLogin {
  const char* name;
  int code;
  SnsAccount account;
  bool foreign;
};

class UnusableLoginTest : public OutsideSignInTest,
                          public ::testing::WithParamInterface<UnusableLogin> {};

TEST_P(UnusableLoginTest, ShowsTheFailureAndSendsNothing) {
  const auto& c = GetParam();
  // The client made here replaces the one the fixture prepared, so WeChat has to be marked as
  // installed again. It is put in place before the screen is shown, because the buttons depend on
  // it.
  std::shared_ptr<platform::RecordingSocialShareClient> client =
      c.foreign ? std::make_shared<ForeignAccountClient>()
                : std::make_shared<platform::RecordingSocialShareClient>();
  client->setInstalled(App::WeChat, true);
  client->scriptLogin("wxsession", c.code, c.account);
  platform::SocialShareClient::install(client);
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->wechatButton()));
  EXPECT_TRUE(world.waitForMessage("登录失败"));
  // Counts requests to all endpoints, not just the account check, so nothing at all may have been
  // sent.
  EXPECT_EQ(world.service.requests().size(), 0u);
  EXPECT_EQ(world.top(), landing);
}

// The first row fails by its code although its account is complete. The next two have a user id
// and an open id, but neither stands in for a missing union id, and one made of two spaces counts
// as missing too.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableLoginTest,
    ::testing::Values(
        UnusableLogin{"failed", 500, {"", "u", "o", "n", "", ""}, false},
        UnusableLogin{
            "withoutUnionId", SocialShareClient::kSuccess, {"", "u", "o", "", "", ""}, false},
        UnusableLogin{
            "blankUnionId", SocialShareClient::kSuccess, {"", "u", "o", "  ", "", ""}, false},
        UnusableLogin{"otherPlatform", SocialShareClient::kSuccess, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Replies that call the account bound but lack half of what a sign-in needs.
class KnownWithoutSignInTest : public OutsideSignInTest,
                               public ::testing::WithParamInterface<json> {};

TEST_P(KnownWithoutSignInTest, SignsNobodyIn) {
  world.social->scriptLogin("qq", SocialShareClient::kSuccess, {"", "", "open-q", "", "", ""});
  world.service.on("GET", kCheck, FakeAnswer::json(GetParam()));
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->qqButton()));
  EXPECT_TRUE(world.waitForMessage("登录失败"));
  // Time moves on before the checks so that a delayed root swap or push would have had its chance
  // to happen.
  world.driver.advance(1);
  EXPECT_EQ(world.top(), landing);
  EXPECT_EQ(world.mainScreensMade, 0);
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQAccessToken::manager().accessToken());
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(signIns().empty());
}

// One reply lacks the token and the other the user id. Either gap alone must stop the sign-in,
// with neither value stored.
INSTANTIATE_TEST_SUITE_P(Replies, KnownWithoutSignInTest,
                         ::testing::Values(json{{"binded", "yes"}, {"user_id", "42"}},
                                           json{{"binded", "yes"}, {"token", "t"}}));

// A failed check is treated like an account that is not bound: the choice screen opens and no
// failure ends the flow. For QQ the open id is the identifier sent, here open-q, the only one the
// script fills in.
TEST_F(OutsideSignInTest, CheckWithoutAnAnswerOpensTheBindChoice) {
  world.service.on("GET", kCheck, FakeAnswer::empty(500));
  world.social->scriptLogin("qq", SocialShareClient::kSuccess, {"", "", "open-q", "", "", ""});
  showLanding();
  ASSERT_TRUE(world.driver.tap(landing->qqButton()));
  ASSERT_TRUE(
      world.waitFor([&] { return world.topAs<YQThirdLoginBindViewController>() != nullptr; }));
  EXPECT_EQ(world.service.requests("GET", kCheck)[0].target,
            std::string(kCheck) + "?sns_user_id=open-q&type=qq");
  EXPECT_EQ(world.mainScreensMade, 0);
}

}  // namespace
