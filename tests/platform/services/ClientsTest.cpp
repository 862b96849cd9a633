#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/services/RecordingPushClient.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/TestHome.h"

using platform::RecordingPushClient;
using platform::RecordingSocialShareClient;
using platform::SocialShareClient;

class ClientsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(ClientsTest, LoginAnswersOnALaterTurnAndKeepsTheAccountOnlyOnSuccess) {
  RecordingSocialShareClient share;
  share.scriptLogin("qq", SocialShareClient::kSuccess, {"", "u1", "open-1", "union-1", "小明", ""});
  share.scriptLogin("sina", SocialShareClient::kCancelled);
  std::vector<int> codes;
  share.login("qq", nullptr, [&](int code) { codes.push_back(code); });
  share.login("sina", nullptr, [&](int code) { codes.push_back(code); });
  // Nothing was scripted for this platform; its login must end like a cancelled one, with 5052,
  // instead of leaving the caller without an answer.
  share.login("wxsession", nullptr, [&](int code) { codes.push_back(code); });
  // No callback may run inside login() itself, so callers can finish their own work first.
  EXPECT_TRUE(codes.empty());
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(codes, (std::vector<int>{200, 5052, 5052}));
  ASSERT_TRUE(share.account("qq"));
  EXPECT_EQ(share.account("qq")->openId, "open-1");
  // The scripted account does not contain "qq"; the client fills in the platform name.
  EXPECT_EQ(share.account("qq")->platformName, "qq");
  EXPECT_FALSE(share.account("sina"));
}

TEST_F(ClientsTest, SharesAreRecordedWithTheScriptedResult) {
  RecordingSocialShareClient share;
  share.setInstalled(SocialShareClient::App::WeChat, true);
  EXPECT_TRUE(share.isInstalled(SocialShareClient::App::WeChat));
  EXPECT_FALSE(share.isInstalled(SocialShareClient::App::QQ));
  share.setTargetSettings("wxsession", {"https://www.syw.example/s/1", "阅读分享", 0});
  // The scripted code comes back unchanged, and since code starts at 0, a callback that did not
  // run would be noticed.
  share.scriptShareResult(2001);
  int code = 0;
  share.post({{"wxsession"}, "text", std::nullopt, "https://img.example/a.png"}, nullptr,
             [&](int c) { code = c; });
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(code, 2001);
  ASSERT_EQ(share.calls().size(), 1u);
  EXPECT_EQ(share.calls()[0].platform, "wxsession");
  EXPECT_EQ(share.targetSettings("wxsession")->title, "阅读分享");
  share.setHandledURLPrefix("wx-syw-example://");
  // A URL is handled when it starts with the set prefix; whatever follows, here the oauth query,
  // does not matter.
  EXPECT_TRUE(share.handleOpenURL("wx-syw-example://oauth?code=1"));
  EXPECT_FALSE(share.handleOpenURL("https://other.example/"));
}

TEST_F(ClientsTest, PushAliasReportsItsResultOnTheMainQueue) {
  RecordingPushClient push;
  push.scriptAliasResult(6002);
  // Starts at a value that is not scripted, so a missing callback cannot pass for a result.
  int result = -1;
  std::string alias;
  push.setAlias(std::string("42"), [&](int code, const std::string& a) {
    result = code;
    alias = a;
  });
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(result, 6002);
  EXPECT_EQ(alias, "42");
  // The alias is recorded once, alongside the scripted result that the callback receives.
  ASSERT_EQ(push.aliases().size(), 1u);
  EXPECT_EQ(push.aliases()[0], "42");
}
