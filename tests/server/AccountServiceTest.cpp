// Sign-in, registration, SMS codes, passwords, outside accounts and the profile, through the
// application's own YQUserApi.
#include "SampleServiceWorld.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Crypto.h"
#include "records/YQAvatarModel.h"
#include "records/YQUserModel.h"

namespace servertest {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;

// GoogleTest builds a new fixture object for each test, so no api object is shared between tests.
// Sign-in, restart and the lookup of sent codes come from SampleServiceWorld.
class AccountServiceTest : public SampleServiceWorld {
 protected:
  YQUserApi api;

  // Requests an SMS code under country code 86 and returns just the success flag, dropping the
  // JSON answer. The code itself is read back with codeFor, which takes the same number and
  // purpose.
  bool sendCode(const std::string& mobile, const std::string& purpose) {
    return std::get<0>(ask<bool, json>(
        [&](auto done) { api.captchaWithMobile(mobile, std::string("86"), purpose, done); }));
  }
};

TEST_F(AccountServiceTest, SampleAccountSignsInByUserNameAndByMobileNumber) {
  // Both names lead to one user id; the trace tells which of the two failed.
  for (const char* account : {kUserName, kMobile}) {
    SCOPED_TRACE(account);
    json answer = signIn(account);
    EXPECT_EQ(answer.value("user_id", ""), kUserId);
    EXPECT_FALSE(answer.value("token", "").empty());
  }
}

TEST_F(AccountServiceTest, RefusedSignInsCarryTheCodesTheScreensBranchOn) {
  struct Case {
    const char* account;
    const char* password;
    const char* code;
  };
  // A wrong password, an unknown account and an empty password each have a code of their own. The
  // empty password is told apart from a wrong one.
  for (const Case& c :
       {Case{"sample", "wrong", "InvalidPassword"}, Case{"nobody", "syw-sample", "AccountNotExist"},
        Case{"sample", "", "EmptyPassword"}}) {
    SCOPED_TRACE(c.code);
    json answer = ask1<json>([&](auto done) { api.loginWithAccount(c.account, c.password, done); });
    // The default "" turns a missing code into a failed comparison instead of an exception.
    EXPECT_EQ(answer.value("code", ""), c.code);
    EXPECT_FALSE(answer.contains("token"));
  }
}

TEST_F(AccountServiceTest, ProfileNeedsTheTokenOfItsUser) {
  // Nobody has signed in yet, so the answer is a null model.
  EXPECT_EQ(ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); }),
            nullptr);
  signIn();
  auto user = ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); });
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->user_id, kUserId);
  EXPECT_EQ(user->user_name, kUserName);
  // A token of another user is refused.
  YQGlobalConfig::saveUserId(std::string("1002"));
  // Just the saved user id has changed since the call that succeeded above, so the refusal comes
  // from the id and the token no longer belonging together.
  EXPECT_EQ(ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); }),
            nullptr);
}

TEST_F(AccountServiceTest, ThePlaceIsSentAsIdsAndKeptAsNames) {
  signIn();
  using User = std::shared_ptr<YQUserModel>;
  // The picker's ids: 浙江 and 宁波.
  auto user = ask1<User>(
      [&](auto done) { api.updateProvince(std::string("3"), std::string("302"), done); });
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->province, "浙江");
  EXPECT_EQ(user->city, "宁波");
  // A city of another province, or no such place, is refused and changes nothing.
  for (const auto& [province, city] : std::vector<std::pair<std::string, std::string>>{
           {"1", "302"}, {"3", "999"}, {"99", "101"}}) {
    // The init captures hand the lambda plain copies, because C++17 does not let a lambda capture
    // structured bindings directly. City 302 was accepted under province 3 above but is refused
    // under province 1.
    EXPECT_EQ(ask1<User>([&, province = province, city = city](auto done) {
                api.updateProvince(province, city, done);
              }),
              nullptr)
        << province << " " << city;
  }
  // The names the profile holds may come back as they are.
  user = ask1<User>(
      [&](auto done) { api.updateProvince(std::string("浙江"), std::string("宁波"), done); });
  ASSERT_NE(user, nullptr);
  // After the restart the place has to come from what the service kept, not from the model that
  // the update returned.
  restart();
  user = ask1<User>([&](auto done) { api.getUserProfile(done); });
  EXPECT_EQ(user->province, "浙江");
  EXPECT_EQ(user->city, "宁波");
}

TEST_F(AccountServiceTest, ProfileEditsAreKeptAcrossARestart) {
  signIn();
  auto renamed = ask<std::shared_ptr<YQUserModel>, Text>(
      [&](auto done) { api.updateUserName(std::string("Tom妈妈"), done); });
  // The rename is checked at once, since the later sign-in depends on it. The answers to the
  // signature and role edits are dropped; those edits are checked in the profile read after the
  // restart.
  ASSERT_NE(std::get<0>(renamed), nullptr);
  ask1<std::shared_ptr<YQUserModel>>(
      [&](auto done) { api.updateSignature(std::string("每天读一本"), done); });
  ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.updateRoles({"爸爸", "老师"}, done); });
  restart();
  auto user = ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); });
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->user_name, "Tom妈妈");
  EXPECT_EQ(user->signature, "每天读一本");
  // Roles are sent as names and come back as numbers in the order sent: 爸爸 gives 2 and 老师 gives 3.
  EXPECT_EQ(user->role, (records::JsonList{2, 3}));
  // The new name signs in.
  EXPECT_EQ(signIn("Tom妈妈").value("user_id", ""), kUserId);
}

TEST_F(AccountServiceTest, TakenUserNameIsRefused) {
  signIn();
  auto [user, message] = ask<std::shared_ptr<YQUserModel>, Text>(
      [&](auto done) { api.updateUserName(std::string("lily"), done); });
  // A refused rename gives no user model, and the reason arrives as the second callback value.
  EXPECT_EQ(user, nullptr);
  EXPECT_EQ(message, "用户名已存在");
}

TEST_F(AccountServiceTest, RegistrationWithAnSmsCodeCreatesAnAccountThatSignsIn) {
  const std::string mobile = "13912345678";
  // The two checks answer opposite questions about an unused number: validAccount is false because
  // no account has it, validMobile is true.
  EXPECT_FALSE(ask1<bool>([&](auto done) { api.validAccount(mobile, std::string("86"), done); }));
  EXPECT_TRUE(ask1<bool>([&](auto done) { api.validMobile(mobile, std::string("86"), done); }));
  ASSERT_TRUE(sendCode(mobile, "register"));
  const std::string code = codeFor(mobile, "register");
  // Stops here if no six-character code was recorded, as the steps below all depend on it.
  ASSERT_EQ(code.size(), 6u);
  // Checking the code does not use it up: the same code is accepted by the registration that
  // follows.
  auto [valid, answer] = ask<bool, json>([&](auto done) {
    api.validCaptcha(code, mobile, std::string("86"), std::string("register"), done);
  });
  EXPECT_TRUE(valid);
  json registered = ask1<json>([&](auto done) {
    api.registerWithAccount(mobile, std::string("86"), std::string("pass1234"),
                            std::string("mobile"), code, mobile, done);
  });
  ASSERT_TRUE(registered.contains("token")) << registered.dump();
  // The same question answered false before the registration.
  EXPECT_TRUE(ask1<bool>([&](auto done) { api.validAccount(mobile, std::string("86"), done); }));
  EXPECT_EQ(signIn(mobile, "pass1234").value("user_id", ""), registered["user_id"]);
  // The code was spent.
  json again = ask1<json>([&](auto done) {
    api.registerWithAccount(mobile, std::string("86"), std::string("pass1234"),
                            std::string("mobile"), code, mobile, done);
  });
  // The repeat sends the same number along with the same code, and the answer is about the account
  // that now exists.
  EXPECT_EQ(again.value("code", ""), "AccountHasExist");
}

TEST_F(AccountServiceTest, WrongSmsCodesAreRefusedAndCountedUntilTheLimit) {
  // The code is requested for the same number and purpose as the tries below, so they are counted
  // against a code that was sent.
  ASSERT_TRUE(sendCode(kMobile, "find_password"));
  json last;
  // Each round overwrites the last answer, so the test shows that the limit is reached by the
  // sixth try, not at which try it begins.
  for (int i = 0; i < 6; ++i) {
    last = std::get<1>(ask<bool, json>([&](auto done) {
      api.validCaptcha(std::string("000000"), std::string(kMobile), std::string("86"),
                       std::string("find_password"), done);
    }));
  }
  EXPECT_EQ(last.value("code", ""), "VerifyTimesExceeded");
}

TEST_F(AccountServiceTest, SmsRequestWithoutTheSaltedSignIsRefused) {
  // Another salt than the configured one makes another sign.
  platform::Config::shared().set("smsSalt", "00000000000000000000000000000000");
  auto [sent, answer] = ask<bool, json>([&](auto done) {
    api.captchaWithMobile(std::string(kMobile), std::string("86"), std::string("login"), done);
  });
  EXPECT_FALSE(sent);
  // The answer names the field that was refused, and the check below shows that no code was
  // recorded for the number.
  EXPECT_EQ(answer.value("field", ""), "sign");
  EXPECT_TRUE(codeFor(kMobile, "login").empty());
}

TEST_F(AccountServiceTest, PasswordResetAndChange) {
  // The password goes from kPassword to "new-pass" by SMS code, then to "third-pass" by giving the
  // current password. Sign-ins in between show which one holds.
  ASSERT_TRUE(sendCode(kMobile, "find_password"));
  auto [reset, answer] = ask<bool, json>([&](auto done) {
    api.resetPassword(std::string("new-pass"), std::string(kMobile), std::string("86"),
                      codeFor(kMobile, "find_password"), done);
  });
  EXPECT_TRUE(reset) << answer.dump();
  // The reset replaces the old password; it must stop working, not merely gain a second one beside
  // it.
  EXPECT_EQ(signIn(kUserName, kPassword).value("code", ""), "InvalidPassword");
  // This is the first successful sign-in of the test, and the password changes below run after it.
  ASSERT_EQ(signIn(kUserName, "new-pass").value("user_id", ""), kUserId);
  json changed = ask1<json>([&](auto done) {
    // The new password comes first and the current one second, so "wrong" is what gets refused
    // here.
    api.updatePassword(std::string("third-pass"), std::string("wrong"), done);
  });
  EXPECT_EQ(changed.value("code", ""), "InvalidPassword");
  EXPECT_EQ(changed.value("message", ""), "密码错误") << "the message the client knows it by";
  changed = ask1<json>([&](auto done) {
    api.updatePassword(std::string("third-pass"), std::string("new-pass"), done);
  });
  // Success is recognised by the message text, whereas the refusal above also had a code.
  EXPECT_EQ(changed.value("message", ""), "success");
  EXPECT_EQ(signIn(kUserName, "third-pass").value("user_id", ""), kUserId);
}

TEST_F(AccountServiceTest, MobileBindingAndItsChecks) {
  signIn();
  json bound = ask1<json>(
      [&](auto done) { api.validBindMobile(std::string(kMobile), std::string("86"), done); });
  // The sample user's own number counts as bound.
  EXPECT_EQ(bound.value("binded", ""), "yes");
  auto [taken, refusal] = ask<bool, json>([&](auto done) {
    // The code "123456" was not requested in this test, yet the refusal is about the number, which
    // another account already holds.
    api.updateMobile(std::string("13800000001"), std::string("86"), std::string("123456"), done);
  });
  EXPECT_FALSE(taken);
  EXPECT_EQ(refusal.value("code", ""), "MobileHasBinded");
  // A free number needs a code sent to it for the purpose "bind_mobile" before updateMobile
  // accepts it.
  ASSERT_TRUE(sendCode("13700000000", "bind_mobile"));
  auto [moved, answer] = ask<bool, json>([&](auto done) {
    api.updateMobile(std::string("13700000000"), std::string("86"),
                     codeFor("13700000000", "bind_mobile"), done);
  });
  EXPECT_TRUE(moved) << answer.dump();
  // The new number leads to the same user id, so the account was moved and not created anew.
  EXPECT_EQ(signIn("13700000000").value("user_id", ""), kUserId);
}

TEST_F(AccountServiceTest, OutsideAccountIsLinkedOnceAndThenSignsIn) {
  json unknown = ask1<json>(
      [&](auto done) { api.validBindSnsId(std::string("wx-42"), std::string("wechat"), done); });
  EXPECT_EQ(unknown.value("binded", ""), "no");
  auto [linked, message] = ask<json, Text>([&](auto done) {
    // No sign-in comes first: with "bindonly" the user name and password in the call say which
    // existing account to link.
    api.bindSnsId(std::string("wx-42"), std::string("wechat"), std::string("bindonly"),
                  std::string("user_name"), std::string(kUserName), std::string(kPassword),
                  std::nullopt, std::nullopt, done);
  });
  EXPECT_EQ(linked.value("user_id", ""), kUserId) << message.value_or("");
  json known = ask1<json>(
      [&](auto done) { api.validBindSnsId(std::string("wx-42"), std::string("wechat"), done); });
  EXPECT_EQ(known.value("binded", ""), "yes");
  EXPECT_EQ(known.value("user_id", ""), kUserId);
  auto [again, refusal] = ask<json, Text>([&](auto done) {
    api.bindSnsId(std::string("wx-42"), std::string("wechat"), std::string("bindonly"),
                  std::string("user_name"), std::string(kUserName), std::string(kPassword),
                  std::nullopt, std::nullopt, done);
  });
  // The repeat has the very same arguments as the link that succeeded, so the existing link alone
  // causes the refusal.
  EXPECT_EQ(refusal, "帐号已绑定，无需再次绑定");
  json source = ask1<json>([&](auto done) { api.validMobileSource(std::string(kMobile), done); });
  // The default -1 keeps a missing field from passing as 0. Linking an existing account leaves
  // is_sns at 0; an account created by the link has 1, as the next test shows.
  EXPECT_EQ(source.value("is_sns", -1), 0);
}

TEST_F(AccountServiceTest, NewAccountForAnOutsideAccountNeedsItsNumberVerifiedFirst) {
  const std::string mobile = "13600000000";
  // One lambda sends the identical request twice, so the number check made in between is the sole
  // reason for the different results.
  auto bind = [&] {
    return ask<json, Text>([&](auto done) {
      api.bindSnsId(std::string("qq-7"), std::string("qq"), std::string("create_and_bind"),
                    std::string("mobile_phone"), mobile, std::string("pass1234"),
                    std::string("QQ用户"), std::nullopt, done);
    });
  };
  auto [refused, message] = bind();
  EXPECT_FALSE(refused.contains("token"));
  EXPECT_EQ(message, "绑定失败");
  ASSERT_TRUE(sendCode(mobile, "bind_mobile"));
  // The bind request carries no code of its own. The service has to remember from this call that
  // the number was verified.
  auto [valid, answer] = ask<bool, json>([&](auto done) {
    api.validCaptcha(codeFor(mobile, "bind_mobile"), mobile, std::string("86"),
                     std::string("bind_mobile"), done);
  });
  ASSERT_TRUE(valid);
  auto [created, none] = bind();
  ASSERT_TRUE(created.contains("token")) << none.value_or("");
  json source = ask1<json>([&](auto done) { api.validMobileSource(mobile, done); });
  EXPECT_EQ(source.value("is_sns", -1), 1);
  EXPECT_EQ(signIn(mobile, "pass1234").value("user_id", ""), created["user_id"]);
}

TEST_F(AccountServiceTest, AvatarUploadIsServedBack) {
  signIn();
  // 4 x 4 pixels at 4 bytes each make the 64 bytes of the buffer.
  auto image = std::make_shared<YQPixelImage>(4, 4, 1.0, std::vector<uint8_t>(64, 200));
  auto avatar =
      ask1<std::shared_ptr<YQAvatarModel>>([&](auto done) { api.uploadAvatar(image, done); });
  ASSERT_NE(avatar, nullptr);
  ASSERT_TRUE(avatar->url.has_value());
  EXPECT_TRUE(avatar->url->starts_with(service->baseURL() + "/media/uploads/")) << *avatar->url;
  // The address carries the pixel size of the uploaded image as w and h.
  EXPECT_TRUE(avatar->url->ends_with(".png?w=4&h=4")) << *avatar->url;
  // The upload returns an address; this second call puts it into the profile.
  auto user = ask1<std::shared_ptr<YQUserModel>>(
      [&](auto done) { api.updateAvatarUrl(avatar->url, done); });
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->avatar, avatar->url);
  // The stored address follows the service to its next port.
  restart();
  user = ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); });
  ASSERT_NE(user, nullptr);
  // The base address is asked for again after the restart, so a stored address that kept an
  // earlier port would not match.
  EXPECT_TRUE(user->avatar->starts_with(service->baseURL() + "/media/uploads/"));
}

}  // namespace
}  // namespace servertest
