/*
 * Checks the model behind SMS codes: requesting one, verifying one, and the messages shown on the
 * way. A code request first asks the service whether the number is valid and sends the code only
 * after a yes. Results come out through two observable flags, which the fixture records as lists
 * of writes, while texts for the user go to the message overlay. The fake service answers
 * asynchronously, so the tests wait for a flag or a message before comparing.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQSMSViewModel.h"
#include "foundation/YQTool.h"

using accounttest::AccountWorld;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kMobile = "13800138000";

class YQSMSViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.show(std::make_shared<platform::ViewController>());
    world.service.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "yes"}}));
    world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}));
    world.service.on("POST", "/sms/v1/verify_code", FakeAnswer::json({{"result", "pass"}}));
    // The observers note each write, also when the value stays the same, so two successes give
    // {true, true}. Nothing is noted on subscribing, so an empty list means the flag was never
    // written.
    model->isCaptchaSended.observe(owner,
                                   [this](const bool& v, const bool&) { sent.push_back(v); });
    model->isValidedCaptcha.observe(owner,
                                    [this](const bool& v, const bool&) { validated.push_back(v); });
  }
  // Rebuilds the expected signature from the configured salt: MD5 of salt, number and salt.
  std::string sign() {
    const auto salt = platform::Config::shared().string("smsSalt");
    return *YQTool::md5(salt + kMobile + salt);
  }

  AccountWorld world;
  std::shared_ptr<YQSMSViewModel> model = YQSMSViewModel::make();
  // Stands in for the screen that subscribes. The observations last only as long as this object,
  // so releasing it ends them.
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<bool> sent;
  std::vector<bool> validated;
};

TEST_F(YQSMSViewModelTest, PurposeTexts) {
  const char* texts[] = {"login", "register", "find_password", "bind_mobile", "activate_account"};
  // The position in the list is the purpose number: 1 is "register" and 2 "find_password", as
  // passed in the tests below. Numbers outside 0 to 4 give no text.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(YQSMSViewModel::stringType(i), texts[i]);
  EXPECT_FALSE(YQSMSViewModel::stringType(5));
  EXPECT_FALSE(YQSMSViewModel::stringType(-1));
}

TEST_F(YQSMSViewModelTest, ChecksTheNumberBeforeEveryCodeAndReportsEveryYes) {
  for (int round = 1; round <= 2; ++round) {
    model->getCaptchaWithMobile(std::string(kMobile), std::string("852"), 1);
    // Each round has to finish before the next begins, which fixes the request order: number
    // checks at 0 and 2, sends at 1 and 3. The earlier yes is not reused.
    ASSERT_TRUE(world.waitFor([&] { return sent.size() == static_cast<std::size_t>(round); }));
  }
  EXPECT_EQ(sent, (std::vector<bool>{true, true}));
  const auto requests = world.service.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (int i : {0, 2}) {
    EXPECT_EQ(requests[i].target, "/sms/v1/verify_mobile?mobile=13800138000&country_code=852");
    EXPECT_EQ(requests[i + 1].path, "/sms/v1/codes");
    EXPECT_EQ(
        requests[i + 1].json(),
        (json{
            {"mobile", kMobile}, {"type", "register"}, {"sign", sign()}, {"country_code", "852"}}));
  }
  world.driver.settle();
  EXPECT_TRUE(world.hasMessage("验证码发送成功"));
}

TEST_F(YQSMSViewModelTest, RefusedNumberWritesNoFlag) {
  world.service.on("GET", "/sms/v1/verify_mobile", FakeAnswer::json({{"status", "no"}}));
  model->getCaptchaWithMobile(std::string(kMobile), std::string("86"), 2);
  ASSERT_TRUE(world.waitForMessage("请输入正确手机号"));
  // A refused number is told by its message alone. Since no send was tried, the flag stays
  // unwritten rather than becoming false.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(world.service.requests("POST", "/sms/v1/codes").empty());
}

TEST_F(YQSMSViewModelTest, RefusedSendShowsTheServicesTextOrItsOwn) {
  world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"message", "发送太频繁"}}, 429));
  model->getCaptchaWithMobile(std::string(kMobile), std::string("86"), 2);
  ASSERT_TRUE(world.waitForMessage("发送太频繁"));
  EXPECT_EQ(sent, std::vector<bool>{false});
  // This reply has a code but no message text, so the model shows its own. Both refusals write
  // false, giving two entries.
  world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"code", "Busy"}}, 400));
  model->getCaptchaWithMobile(std::string(kMobile), std::string("86"), 2);
  ASSERT_TRUE(world.waitForMessage("验证码发送失败"));
  EXPECT_EQ(sent, (std::vector<bool>{false, false}));
}

TEST_F(YQSMSViewModelTest, VerificationWritesTheFlagThenShowsWhy) {
  // A code of only spaces counts as missing: the message appears with no request and no write. The
  // first entry in `validated` therefore belongs to "1234" below.
  model->validCaptcha(std::string("  "), std::string("86"), std::string(kMobile), 1);
  ASSERT_TRUE(world.waitForMessage("请输入验证码"));
  EXPECT_EQ(world.service.requestCount(), 0u);

  model->validCaptcha(std::string("1234"), std::string("86"), std::string(kMobile), 1);
  ASSERT_TRUE(world.waitFor([&] { return validated.size() == 1; }));
  EXPECT_TRUE(validated[0]);
  EXPECT_EQ(world.service.lastRequest()->json(), (json{{"mobile", kMobile},
                                                       {"type", "register"},
                                                       {"sign", sign()},
                                                       {"code", "1234"},
                                                       {"country_code", "86"}}));

  world.service.on("POST", "/sms/v1/verify_code", FakeAnswer::json({{"result", "fail"}}));
  model->validCaptcha(std::string("1111"), std::string("86"), std::string(kMobile), 1);
  ASSERT_TRUE(world.waitForMessage("验证码不正确"));
  world.service.on("POST", "/sms/v1/verify_code",
                   FakeAnswer::json({{"code", "VerifyTimesExceeded"}}, 403));
  model->validCaptcha(std::string("1111"), std::string("86"), std::string(kMobile), 1);
  ASSERT_TRUE(world.waitForMessage("尝试次数过多，请稍后再试"));
  // The flag is written before the message is shown, so once the last message is seen the list is
  // complete. The blank code left no entry.
  EXPECT_EQ(validated, (std::vector<bool>{true, false, false}));
}

TEST_F(YQSMSViewModelTest, AnswerAfterTheStepWentStillShowsItsMessageAndPushesNothing) {
  world.service.on("POST", "/sms/v1/codes", FakeAnswer::json({{"result", "ok"}}).after(0.2));
  model->getCaptchaWithMobile(std::string(kMobile), std::string("86"), 1);
  // The model is released only when the send is under way; the 0.2 second delay keeps its answer
  // out until after that.
  ASSERT_TRUE(world.waitForRequests("POST", "/sms/v1/codes", 1));
  std::weak_ptr<YQSMSViewModel> weak = model;
  model.reset();
  owner.reset();  // the step screen and its observations are gone
  ASSERT_TRUE(world.waitForMessage("验证码发送成功"));
  EXPECT_TRUE(sent.empty());
  // The pending request must not keep the model alive, yet its answer still shows the message
  // without it.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
