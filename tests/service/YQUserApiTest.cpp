/*
 * Runs the user account operations against a fake service and compares both what they send and
 * what they call back with. Callbacks of different shapes are first turned into one JSON value, so
 * a single table can hold the expected result of each operation. A second table leaves out
 * required arguments and expects no request. The remaining tests cover what a table row can't
 * show: signing, error messages, a rejected token, a stopped service, cancelling and the avatar
 * upload. The fake service and the captured log come from the base fixture and are shared by the
 * steps of a test.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "platform/base/Config.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQApiRuquest.h"
#include "service/YQUserApi.h"

namespace yq_user_api_test {

using apitables::field;
using apitables::fieldOf;
using apitables::Report;
using nlohmann::json;
using platform::testing::FakeAnswer;
using Row = apitables::Row<YQUserApi>;
using ApiCall = std::function<void(YQUserApi&, apitables::Report)>;

namespace {

// kSign below is computed from this salt and kMobile, so a change to either means working out the
// sign again.
constexpr const char* kSalt = "0123456789abcdef0123456789abcdef";
// The number also stands written out in the query strings of the GET rows, which have to change
// with it.
constexpr const char* kMobile = "13800138000";
// MD5 of the salt, the mobile number and the salt again, worked out on its own.
constexpr const char* kSign = "2d489242ee2db39dafcc3ee4a2008533";
// The three sign-in checks and the registration log the error without the operation's name.
constexpr const char* kErrorWithoutName = "request error:*";

class YQUserApiTest : public apitables::ApiTableTest {
 protected:
  // This override replaces the base class's SetUp, which gtest then no longer runs by itself, so
  // it has to be called here.
  void SetUp() override {
    ApiTableTest::SetUp();
    platform::Config::shared().set("smsSalt", kSalt);
  }
};

// The adapters capture the report by value because the answer arrives later, when the row's own
// parameter is gone. This one passes the answer on unchanged, so a refusal shows up as the
// service's error object and a call without an answer as null.
auto rawDone(const Report& report) {
  return [report](json answer) { report(std::move(answer)); };
}
// The flag alone is reported. In the rows using it, true takes both a good status and a "yes" in
// the answer: {"exist": "yes"} with status 404 is expected as false, and so is an array holding
// "yes".
auto flagDone(const Report& report) {
  return [report](bool flag) { report(flag); };
}
// Flag and answer become a two-element array, for example [false, {"result": "fail"}], so a row
// checks that a failed call still hands over what the service said.
auto flagAnswerDone(const Report& report) {
  return [report](bool flag, json answer) { report(json::array({flag, std::move(answer)})); };
}
// The user is reduced to its name, which is enough to tell a decoded profile from none: "小明" or
// null.
auto userDone(const Report& report) {
  return [report](std::shared_ptr<YQUserModel> user) {
    report(fieldOf(user, &YQUserModel::user_name));
  };
}
// Reports [name, message]. In the user name rows the message depends on the failure:
// AccountHasExist gives "用户名已存在", another error code "修改失败", and no answer "请求错误". A 200 whose
// body is an array gives neither user nor message.
auto userMessageDone(const Report& report) {
  return [report](std::shared_ptr<YQUserModel> user, std::optional<std::string> message) {
    report(json::array({fieldOf(user, &YQUserModel::user_name), field(message)}));
  };
}
// Reports [answer, message]. The rows expect one of the two to be null: a success has no message,
// and a failure brings only the message, not the service's error object.
auto bindDone(const Report& report) {
  return [report](json answer, std::optional<std::string> message) {
    report(json::array({std::move(answer), field(message)}));
  };
}

// The rows that decode a user expect this user_name back, so the name here and the "小明" in those
// rows must stay the same.
const json kProfile = {{"user_id", "7"}, {"user_name", "小明"}};
const json kTokenAnswer = {{"user_id", "7"}, {"token", "t-7"}};

// error("NotFound") gives {"code": "NotFound", "message": "m-NotFound"}. The made-up message never
// equals a text shown to the user, so a row that expects such a text proves that it was chosen by
// the code.
json error(const std::string& code) { return {{"code", code}, {"message", "m-" + code}}; }

}  // namespace

// A row reads in this order: name, call, HTTP method, path with query, a flag, the request body
// (null for none), a good answer with its result, a refusal with its result, the result without
// any answer, and the expected log text. The last one may be left out. Several operations appear
// twice, to cover missing optional arguments or a 200 that still means failure.
TEST_F(YQUserApiTest, EveryOperationSendsItsRowAndDecodesItsAnswers) {
  const std::vector<Row> rows = {
      {"loginWithAccount",
       [](YQUserApi& api, Report r) { api.loginWithAccount(kMobile, "secret", rawDone(r)); },
       "POST", "/account/v1/login", false, {{"account", kMobile}, {"password", "secret"}},
       FakeAnswer::json(kTokenAnswer), kTokenAnswer,
       FakeAnswer::json(error("InvalidPassword"), 400), error("InvalidPassword"), nullptr,
       kErrorWithoutName},
      {"loginWithMobile",
       [](YQUserApi& api, Report r) { api.loginWithMobile(kMobile, "1234", rawDone(r)); },
       "POST", "/account/v1/login_by_mobile", false, {{"mobile", kMobile}, {"smscode", "1234"}},
       FakeAnswer::json(kTokenAnswer), kTokenAnswer,
       FakeAnswer::json(error("InvalidSMSCode"), 400), error("InvalidSMSCode"), nullptr,
       kErrorWithoutName},
      {"registerWithAccount",
       [](YQUserApi& api, Report r) {
         // The area code is the second argument but travels as mobile_country_code. The refusal
         // comes with status 409, and its body still has to reach the callback whole.
         api.registerWithAccount(kMobile, "86", "secret", "mobile", "1234", kMobile, rawDone(r));
       },
       "POST", "/account/v1/register", false,
       {{"account", kMobile},
        {"password", "secret"},
        {"type", "mobile"},
        {"code", "1234"},
        {"user_name", kMobile},
        {"mobile_country_code", "86"}},
       FakeAnswer::json(kTokenAnswer), kTokenAnswer,
       FakeAnswer::json(error("AccountHasExist"), 409), error("AccountHasExist"), nullptr,
       kErrorWithoutName},
      {"registerWithAccount without the optional texts",
       [](YQUserApi& api, Report r) {
         // Missing optional texts are sent as empty strings; their keys stay in the body. Account
         // and password are required, and without a password nothing is sent at all.
         api.registerWithAccount(kMobile, std::nullopt, "secret", std::nullopt, std::nullopt,
                                 std::nullopt, rawDone(r));
       },
       "POST", "/account/v1/register", false,
       {{"account", kMobile},
        {"password", "secret"},
        {"type", ""},
        {"code", ""},
        {"user_name", ""},
        {"mobile_country_code", ""}},
       FakeAnswer::json(kTokenAnswer), kTokenAnswer,
       FakeAnswer::json(error("ValidationError"), 400), error("ValidationError"), nullptr,
       kErrorWithoutName},
      {"validAccount",
       [](YQUserApi& api, Report r) { api.validAccount(kMobile, "86", flagDone(r)); }, "GET",
       "/account/v1/account_exist?account=13800138000&mobile_country_code=86", false, nullptr,
       FakeAnswer::json({{"exist", "yes"}}), true,
       FakeAnswer::json({{"exist", "yes"}}, 404), false, false, kErrorWithoutName},
      {"validAccount answered no, without an area code",
       [](YQUserApi& api, Report r) { api.validAccount(kMobile, std::nullopt, flagDone(r)); },
       "GET", "/account/v1/account_exist?account=13800138000&mobile_country_code=(null)",
       false, nullptr, FakeAnswer::json({{"exist", "no"}}), false,
       FakeAnswer::json(error("NotFound"), 404), false, false, kErrorWithoutName},
      {"validMobile",
       [](YQUserApi& api, Report r) { api.validMobile(kMobile, "852", flagDone(r)); }, "GET",
       "/sms/v1/verify_mobile?mobile=13800138000&country_code=852", false, nullptr,
       FakeAnswer::json({{"status", "yes"}}), true, FakeAnswer::json({{"status", "yes"}}, 400),
       false, false, kErrorWithoutName},
      {"validMobile answered with an array",
       [](YQUserApi& api, Report r) { api.validMobile(kMobile, "86", flagDone(r)); }, "GET",
       "/sms/v1/verify_mobile?mobile=13800138000&country_code=86", false, nullptr,
       FakeAnswer::json(json::array({"yes"})), false, FakeAnswer::json(error("NotFound"), 404),
       false, false, kErrorWithoutName},
      {"validMobileSource",
       [](YQUserApi& api, Report r) { api.validMobileSource(kMobile, rawDone(r)); }, "GET",
       "/account/v1/is_sns_account?mobile=13800138000", false, nullptr,
       FakeAnswer::json({{"is_sns", "yes"}}), {{"is_sns", "yes"}},
       FakeAnswer::json(error("NotFound"), 404), error("NotFound"), nullptr},
      {"validBindMobile",
       [](YQUserApi& api, Report r) { api.validBindMobile(kMobile, "86", rawDone(r)); }, "GET",
       "/account/v1/mobile_binded?mobile=13800138000&mobile_country_code=86", false, nullptr,
       FakeAnswer::json({{"binded", "yes"}}), {{"binded", "yes"}},
       FakeAnswer::json(error("ValidationError"), 400), error("ValidationError"), nullptr},
      {"validBindSnsId",
       [](YQUserApi& api, Report r) { api.validBindSnsId("wx-1", "wechat", rawDone(r)); },
       "GET", "/account/v1/oauth_account?sns_user_id=wx-1&type=wechat", true, nullptr,
       FakeAnswer::json({{"binded", "yes"}, {"token", "t-7"}, {"user_id", "7"}}),
       {{"binded", "yes"}, {"token", "t-7"}, {"user_id", "7"}},
       FakeAnswer::json(error("NotFound"), 404), error("NotFound"), nullptr},
      {"bindSnsId",
       [](YQUserApi& api, Report r) {
         // The last two arguments are the name and the picture, sent as user_name and sns_avatar.
         // On failure the callback gets a text in place of the answer: AccountHasExist is turned
         // into "帐号已绑定，无需再次绑定", and a call without an answer gets the busy text.
         api.bindSnsId("wx-1", "wechat", "bindonly", "user_name", "amy", "secret", "Amy",
                       "https://img.example/a.png", bindDone(r));
       },
       "POST", "/account/v1/oauth_account", false,
       {{"bind_type", "bindonly"},
        {"sns_user_id", "wx-1"},
        {"type", "wechat"},
        {"account_type", "user_name"},
        {"account", "amy"},
        {"password", "secret"},
        {"sns_avatar", "https://img.example/a.png"},
        {"user_name", "Amy"}},
       FakeAnswer::json(kTokenAnswer), json::array({kTokenAnswer, nullptr}),
       FakeAnswer::json(error("AccountHasExist"), 409),
       json::array({nullptr, "帐号已绑定，无需再次绑定"}), json::array({nullptr, "额，服务器忙~~"})},
      {"captchaWithMobile",
       [](YQUserApi& api, Report r) {
         // The sign in the body is kSign, the hash over salt, mobile number and salt. A 200 with
         // an empty object already counts as success here, while the 429 body is handed on beside
         // false so that its message can be shown.
         api.captchaWithMobile(kMobile, "86", "register", flagAnswerDone(r));
       },
       "POST", "/sms/v1/codes", false,
       {{"mobile", kMobile}, {"type", "register"}, {"sign", kSign}, {"country_code", "86"}},
       FakeAnswer::json(json::object()), json::array({true, json::object()}),
       FakeAnswer::json({{"message", "发送太频繁"}}, 429),
       json::array({false, {{"message", "发送太频繁"}}}), json::array({false, nullptr})},
      {"validCaptcha",
       [](YQUserApi& api, Report r) {
         // The missing area code is sent as an empty country_code. This operation and
         // captchaWithMobile use that key, where the account operations use mobile_country_code.
         api.validCaptcha("1234", kMobile, std::nullopt, "find_password", flagAnswerDone(r));
       },
       "POST", "/sms/v1/verify_code", false,
       {{"mobile", kMobile},
        {"type", "find_password"},
        {"sign", kSign},
        {"code", "1234"},
        {"country_code", ""}},
       FakeAnswer::json({{"result", "pass"}}), json::array({true, {{"result", "pass"}}}),
       FakeAnswer::json(error("VerifyTimesExceeded"), 400),
       json::array({false, error("VerifyTimesExceeded")}), json::array({false, nullptr})},
      {"validCaptcha answered 200 without a pass",
       [](YQUserApi& api, Report r) {
         // The status alone doesn't decide: with 200 and result "fail" the flag is false, and the
         // answer is still handed over.
         api.validCaptcha("1234", kMobile, "86", "login", flagAnswerDone(r));
       },
       "POST", "/sms/v1/verify_code", false,
       {{"mobile", kMobile},
        {"type", "login"},
        {"sign", kSign},
        {"code", "1234"},
        {"country_code", "86"}},
       FakeAnswer::json({{"result", "fail"}}), json::array({false, {{"result", "fail"}}}),
       FakeAnswer::json(error("InvalidSMSCode"), 400),
       json::array({false, error("InvalidSMSCode")}), json::array({false, nullptr})},
      {"updatePassword",
       [](YQUserApi& api, Report r) { api.updatePassword("new-secret", "old-secret", rawDone(r)); },
       "POST", "/account/v1/update_password", true,
       {{"old_password", "old-secret"}, {"new_password", "new-secret"}},
       FakeAnswer::json({{"message", "修改成功"}}), {{"message", "修改成功"}},
       FakeAnswer::json(error("InvalidPassword"), 400), error("InvalidPassword"), nullptr,
       kErrorWithoutName},
      {"resetPassword",
       [](YQUserApi& api, Report r) {
         // Without an answer this operation gives an empty object, where the captcha operations
         // give null. A caller that tells the cases apart by null would miss it.
         api.resetPassword("new-secret", kMobile, std::nullopt, "1234", flagAnswerDone(r));
       },
       "POST", "/account/v1/reset_password", false,
       {{"mobile", kMobile},
        {"new_password", "new-secret"},
        {"smscode", "1234"},
        {"mobile_country_code", ""}},
       FakeAnswer::json({{"message", "success"}}), json::array({true, {{"message", "success"}}}),
       FakeAnswer::json(error("InvalidSMSCode"), 400),
       json::array({false, error("InvalidSMSCode")}),
       json::array({false, json::object()})},  // the failure's (empty) user information
      {"resetPassword answered 200 without success",
       [](YQUserApi& api, Report r) {
         // A 200 counts only when its message is "success". With "failed" the flag is false and
         // the body comes along unchanged.
         api.resetPassword("new-secret", kMobile, "86", "1234", flagAnswerDone(r));
       },
       "POST", "/account/v1/reset_password", false,
       {{"mobile", kMobile},
        {"new_password", "new-secret"},
        {"smscode", "1234"},
        {"mobile_country_code", "86"}},
       FakeAnswer::json({{"message", "failed"}}), json::array({false, {{"message", "failed"}}}),
       FakeAnswer::json(error("VerifyTimesExceeded"), 400),
       json::array({false, error("VerifyTimesExceeded")}), json::array({false, json::object()})},
      {"updateMobile",
       [](YQUserApi& api, Report r) {
         // Unlike the password reset, this needs no particular text in the answer: a 200 with an
         // empty object gives true.
         api.updateMobile(kMobile, std::nullopt, "1234", flagAnswerDone(r));
       },
       "POST", "/account/v1/bind_mobile", true,
       {{"mobile", kMobile}, {"smscode", "1234"}, {"mobile_country_code", ""}},
       FakeAnswer::json(json::object()), json::array({true, json::object()}),
       FakeAnswer::json(error("MobileHasBinded"), 409),
       json::array({false, error("MobileHasBinded")}), json::array({false, json::object()}),
       ""},  // logs nothing
      {"getUserProfile", [](YQUserApi& api, Report r) { api.getUserProfile(userDone(r)); },
       "GET", "/account/v1/userinfo", true, nullptr,
       FakeAnswer::json({{"userInfo", kProfile}}), "小明",
       FakeAnswer::json({{"code", "NotFound"}, {"userInfo", kProfile}}, 404), nullptr,
       nullptr},
      {"updateWithRequestDict",
       [](YQUserApi& api, Report r) {
         // The dictionary becomes the PUT body as it is. The profile is the whole answer here,
         // while getUserProfile finds it under userInfo and ignores it when the status is 404.
         api.updateWithRequestDict(json{{"signature", "读书"}}, userDone(r));
       },
       "PUT", "/account/v1/userinfo", true, {{"signature", "读书"}}, FakeAnswer::json(kProfile),
       "小明", FakeAnswer::json(error("ValidationError"), 400), nullptr, nullptr},
      {"updateWithRequestDict without a dictionary",
       [](YQUserApi& api, Report r) { api.updateWithRequestDict(std::nullopt, userDone(r)); },
       "PUT", "/account/v1/userinfo", true, nullptr, FakeAnswer::json(kProfile), "小明",
       FakeAnswer::json(error("ValidationError"), 400), nullptr, nullptr},
      {"updateUserName",
       [](YQUserApi& api, Report r) { api.updateUserName("小明", userMessageDone(r)); }, "PUT",
       "/account/v1/userinfo", true, {{"user_name", "小明"}}, FakeAnswer::json(kProfile),
       json::array({"小明", nullptr}), FakeAnswer::json(error("AccountHasExist"), 400),
       json::array({nullptr, "用户名已存在"}), json::array({nullptr, "请求错误"})},
      {"updateUserName refused for another reason",
       [](YQUserApi& api, Report r) { api.updateUserName("小明", userMessageDone(r)); }, "PUT",
       "/account/v1/userinfo", true, {{"user_name", "小明"}},
       FakeAnswer::json(json::array({kProfile})), json::array({nullptr, nullptr}),
       FakeAnswer::json(error("ValidationError"), 400), json::array({nullptr, "修改失败"}),
       json::array({nullptr, "请求错误"})},
      {"updateAvatarUrl",
       [](YQUserApi& api, Report r) {
         // The expected log text is spelled out because the failure is logged under
         // updateWithRequestDict, not under the name of the operation that was called.
         api.updateAvatarUrl("https://img.example/a.png", userDone(r));
       },
       "PUT", "/account/v1/userinfo", true, {{"avatar", "https://img.example/a.png"}},
       FakeAnswer::json(kProfile), "小明", FakeAnswer::json(error("ValidationError"), 400),
       nullptr, nullptr, "request error:*, at:updateWithRequestDict:done:"},
      {"updateSignature",
       [](YQUserApi& api, Report r) { api.updateSignature("每天读一本", userDone(r)); }, "PUT",
       "/account/v1/userinfo", true, {{"signature", "每天读一本"}}, FakeAnswer::json(kProfile),
       "小明", FakeAnswer::json(error("ValidationError"), 400), nullptr, nullptr},
      {"updateProvince",
       [](YQUserApi& api, Report r) { api.updateProvince("浙江", "杭州", userDone(r)); }, "PUT",
       "/account/v1/userinfo", true, {{"province", "浙江"}, {"city", "杭州"}},
       FakeAnswer::json(kProfile), "小明", FakeAnswer::json(error("ValidationError"), 400),
       nullptr, nullptr},
      {"updateRoles",
       [](YQUserApi& api, Report r) { api.updateRoles({"老师", "外婆", "妈妈"}, userDone(r)); },
       "PUT", "/account/v1/userinfo", true, {{"role", {3, 1}}}, FakeAnswer::json(kProfile),
       "小明", FakeAnswer::json(error("ValidationError"), 400), nullptr, nullptr},
      {"updateRoles without a known name",
       [](YQUserApi& api, Report r) { api.updateRoles({"外婆"}, userDone(r)); }, "PUT",
       "/account/v1/userinfo", true, {{"role", json::array()}}, FakeAnswer::json(kProfile),
       "小明", FakeAnswer::json(error("ValidationError"), 400), nullptr, nullptr},
      {"updateUser",
       [](YQUserApi& api, Report r) {
         auto user = std::make_shared<YQUserModel>();
         // The id is not part of the expected body, yet the call needs it: a user without one
         // sends nothing, as the next test checks.
         user->user_id = "7";
         // Province and avatar are left unset on purpose. They go out as empty strings, so the
         // body has the same keys however little the user object holds.
         user->city = "杭州";
         user->signature = "读书";
         // Names and numbers may be mixed. 爸爸 is sent as 2 and 老师 as 3, and the 3 between them
         // doesn't lead to a second 3, so the three entries become [2, 3].
         user->role = {"爸爸", 3, "老师"};
         api.updateUser(user, userDone(r));
       },
       "PUT", "/account/v1/userinfo", true,
       {{"province", ""}, {"city", "杭州"}, {"avatar", ""}, {"signature", "读书"}, {"role", {2, 3}}},
       FakeAnswer::json(kProfile), "小明", FakeAnswer::json(error("ValidationError"), 400),
       nullptr, nullptr},
  };
  runTable(rows);
}

// Each call lacks one thing the operation requires, an argument or the callback, and must end
// before a request is made. The empty role list belongs here too: updateRoles({}) sends nothing,
// although a list with only unknown names does send an empty array.
TEST_F(YQUserApiTest, AMissingRequiredArgumentSendsNothing) {
  using Call = std::pair<std::string, std::function<void(YQUserApi&, Report)>>;
  // The lambda that uses this user captures the shared pointer by value, which keeps the object
  // alive for as long as the table.
  const auto user = std::make_shared<YQUserModel>();  // no user_id
  const std::vector<Call> calls = {
      {"login: no account",
       [](YQUserApi& api, Report r) { api.loginWithAccount(std::nullopt, "p", rawDone(r)); }},
      {"login: no password",
       [](YQUserApi& api, Report r) { api.loginWithAccount("a", std::nullopt, rawDone(r)); }},
      {"login: no done", [](YQUserApi& api, Report) { api.loginWithAccount("a", "p", nullptr); }},
      {"login by mobile: no code",
       [](YQUserApi& api, Report r) { api.loginWithMobile(kMobile, std::nullopt, rawDone(r)); }},
      {"register: no password",
       [](YQUserApi& api, Report r) {
         api.registerWithAccount("a", "86", std::nullopt, "mobile", "1", "a", rawDone(r));
       }},
      {"validAccount: no account",
       [](YQUserApi& api, Report r) { api.validAccount(std::nullopt, "86", flagDone(r)); }},
      {"validMobile: no done", [](YQUserApi& api, Report) { api.validMobile(kMobile, "86", {}); }},
      {"validMobileSource: no mobile",
       [](YQUserApi& api, Report r) { api.validMobileSource(std::nullopt, rawDone(r)); }},
      {"validBindMobile: no mobile",
       [](YQUserApi& api, Report r) { api.validBindMobile(std::nullopt, "86", rawDone(r)); }},
      {"validBindSnsId: no type",
       [](YQUserApi& api, Report r) { api.validBindSnsId("wx-1", std::nullopt, rawDone(r)); }},
      {"bindSnsId: no password",
       [](YQUserApi& api, Report r) {
         // The empty picture address is not what stops this call, since binding also works without
         // one, as a later test shows. Only the password is missing.
         api.bindSnsId("wx-1", "wechat", "bindonly", "user_name", "amy", std::nullopt, "Amy", "",
                       bindDone(r));
       }},
      {"bindSnsId: no outside-account kind",
       [](YQUserApi& api, Report r) {
         // The second argument, sent as type in the table above, is required as well, even with
         // account and password complete.
         api.bindSnsId("wx-1", std::nullopt, "bindonly", "user_name", "amy", "p", "Amy", "",
                       bindDone(r));
       }},
      {"captcha: no purpose",
       [](YQUserApi& api, Report r) {
         // The purpose is the text sent as type, such as "register" or "login" in the other calls.
         api.captchaWithMobile(kMobile, "86", std::nullopt, flagAnswerDone(r));
       }},
      {"validCaptcha: no code",
       [](YQUserApi& api, Report r) {
         api.validCaptcha(std::nullopt, kMobile, "86", "login", flagAnswerDone(r));
       }},
      {"updatePassword: no old password",
       [](YQUserApi& api, Report r) { api.updatePassword("n", std::nullopt, rawDone(r)); }},
      {"resetPassword: no mobile",
       [](YQUserApi& api, Report r) {
         api.resetPassword("n", std::nullopt, "86", "1", flagAnswerDone(r));
       }},
      {"resetPassword: no SMS code",
       [](YQUserApi& api, Report r) {
         // The mobile number and the SMS code are left out in separate calls, so each of the two
         // checks is proved alone.
         api.resetPassword("n", kMobile, "86", std::nullopt, flagAnswerDone(r));
       }},
      {"updateMobile: no code",
       [](YQUserApi& api, Report r) {
         api.updateMobile(kMobile, "86", std::nullopt, flagAnswerDone(r));
       }},
      {"getUserProfile: no done", [](YQUserApi& api, Report) { api.getUserProfile(nullptr); }},
      {"updateWithRequestDict: no done",
       [](YQUserApi& api, Report) { api.updateWithRequestDict(json::object(), nullptr); }},
      {"updateUserName: no name",
       [](YQUserApi& api, Report r) { api.updateUserName(std::nullopt, userMessageDone(r)); }},
      {"updateAvatarUrl: no address",
       [](YQUserApi& api, Report r) { api.updateAvatarUrl(std::nullopt, userDone(r)); }},
      {"updateAvatarUrl: no done",
       [](YQUserApi& api, Report) { api.updateAvatarUrl("https://img.example/a.png", nullptr); }},
      {"updateSignature: no text",
       [](YQUserApi& api, Report r) { api.updateSignature(std::nullopt, userDone(r)); }},
      {"updateProvince: no city",
       [](YQUserApi& api, Report r) { api.updateProvince("浙江", std::nullopt, userDone(r)); }},
      {"updateRoles: empty list",
       [](YQUserApi& api, Report r) { api.updateRoles({}, userDone(r)); }},
      {"updateUser: no user id",
       [user](YQUserApi& api, Report r) { api.updateUser(user, userDone(r)); }},
      {"updateUser: no user",
       [](YQUserApi& api, Report r) { api.updateUser(nullptr, userDone(r)); }},
      {"uploadAvatar: no image",
       [](YQUserApi& api, Report r) {
         // No adapter exists for the avatar's type, so the callback is written out here. It
         // reports null if it is ever called.
         api.uploadAvatar(nullptr, [r](std::shared_ptr<YQAvatarModel>) { r(nullptr); });
       }},
      {"uploadAvatar: no done",
       [](YQUserApi& api, Report) {
         // The image is a real one of 2 by 2 pixels, so that only the missing callback can hold
         // the upload back.
         api.uploadAvatar(YQPixelImage::filled(2, 2, 1, 2, 3), nullptr);
       }},
  };
  // A request that never comes can't be waited for. This call has all it needs and does send,
  // which gives the check a known request to look for.
  const ApiCall sentinel = [](YQUserApi& api, Report r) { api.getUserProfile(userDone(r)); };
  expectNothingSent(calls, sentinel);
}

TEST_F(YQUserApiTest, TheSmsSignFollowsTheConfiguredSaltAndIsNeverLogged) {
  // Replaces the salt from SetUp before the call is made. For the same mobile number the sign must
  // then differ from kSign, which shows that the salt is taken from the configuration.
  platform::Config::shared().set("smsSalt", "fedcba9876543210fedcba9876543210");
  world.service.on("POST", ".*", FakeAnswer::json(json::object()));
  // Debug logging is on just around the call, since request bodies are logged only then. Without
  // it the search through the log below would prove little.
  YQGlobalConfig::setEnableDebug(true);
  const ApiCall row = [](YQUserApi& api, Report r) {
    api.captchaWithMobile(kMobile, "86", "login", flagAnswerDone(r));
  };
  run(row);
  YQGlobalConfig::setEnableDebug(false);
  EXPECT_EQ(world.service.lastRequest()->json()["sign"], "767aeb0292e1948671eca1ec67a86adc");
  for (const auto& line : log) {
    EXPECT_EQ(line.find("767aeb0292e1948671eca1ec67a86adc"), std::string::npos) << line;
    // The salt is this 16-character text written twice, so searching for one half also catches a
    // log line that holds only part of it.
    EXPECT_EQ(line.find("fedcba9876543210"), std::string::npos) << line;
  }
}

TEST_F(YQUserApiTest, BindingMessagesFollowTheAnswersCode) {
  struct Case {
    FakeAnswer answer;
    json expected;
  };
  // The first two codes have texts of their own; the rest fall back to "绑定失败". An array that
  // merely contains "AccountHasExist" has no code field, and "busy" is not JSON, so both take the
  // general text even though one of them names a known code.
  const std::vector<Case> cases = {
      {FakeAnswer::json(error("AccountNotExist"), 404), json::array({nullptr, "星果帐号不存在"})},
      {FakeAnswer::json(error("InvalidPassword"), 400), json::array({nullptr, "无效密码"})},
      {FakeAnswer::json(error("ValidationError"), 400), json::array({nullptr, "绑定失败"})},
      {FakeAnswer::json(json::array({"AccountHasExist"}), 400), json::array({nullptr, "绑定失败"})},
      {FakeAnswer::text("busy", 429), json::array({nullptr, "绑定失败"})},
  };
  const ApiCall row = [](YQUserApi& api, Report r) {
    // A user name of blanks and line breaks is left out of the body.
    api.bindSnsId("qq-1", "qq", "create_and_bind", "mobile_phone", kMobile, "p", " \n ",
                  std::nullopt, bindDone(r));
  };
  for (const auto& step : cases) {
    // Each step sets the answer for the same pattern again, and the call that follows must get the
    // new one.
    world.service.on("POST", ".*", step.answer);
    EXPECT_EQ(run(row), step.expected) << step.expected.dump();
  }
  // The steps send the same arguments, so looking at the last request is enough.
  const json body = world.service.lastRequest()->json();
  EXPECT_FALSE(body.contains("user_name"));
  // The two missing texts are treated differently: the blank name is dropped together with its
  // key, while the missing picture is sent as an empty string.
  EXPECT_EQ(body["sns_avatar"], "");
  EXPECT_EQ(body["account_type"], "mobile_phone");
}

TEST_F(YQUserApiTest, ARejectedTokenFailsTheCallAfterTheNotification) {
  int notifications = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQApiRuquest::kInvalidTokenNotification,
      [&notifications](const platform::Notification&) { ++notifications; });
  const json rejected = {{"code", "InvalidToken"}, {"message", "令牌无效"}};
  // The pattern covers every method and path, so the GET for the profile and the POST for the
  // reset are refused alike.
  world.service.on("*", ".*", FakeAnswer::json(rejected, 401));

  const ApiCall profile = [](YQUserApi& api, Report r) { api.getUserProfile(userDone(r)); };
  EXPECT_TRUE(run(profile).is_null());
  // The caller still gets its callback, with no user, besides the notification; neither replaces
  // the other.
  EXPECT_EQ(notifications, 1);

  // The password reset hands over the failure's user information: here the service's answer.
  const ApiCall reset = [](YQUserApi& api, Report r) {
    api.resetPassword("n", kMobile, "86", "1", flagAnswerDone(r));
  };
  // The table expects an empty object from this operation when there is no answer. Here there was
  // one, so the refusal's own body is handed over.
  EXPECT_EQ(run(reset), json::array({false, rejected}));
  // The count goes from 1 to 2: each rejected call posts once.
  EXPECT_EQ(notifications, 2);
}

TEST_F(YQUserApiTest, WithoutAnAnswerTheRawOperationsGiveNothing) {
  // Stopped before the first call, so neither operation gets a status or a body.
  world.service.stop();
  const ApiCall login = [](YQUserApi& api, Report r) {
    api.loginWithAccount(kMobile, "secret", rawDone(r));
  };
  EXPECT_TRUE(run(login).is_null());
  const ApiCall captcha = [](YQUserApi& api, Report r) {
    api.captchaWithMobile(kMobile, "86", "login", flagAnswerDone(r));
  };
  // The flag stays usable without an answer: it is false, and only the second element is null.
  EXPECT_EQ(run(captcha), json::array({false, nullptr}));
}

TEST_F(YQUserApiTest, TwoCallsInARowBothAnswerAndDestroyingCancelsOnlyTheLatest) {
  world.service.on("GET", "/account/v1/is_sns_account", FakeAnswer::json({{"is_sns", "no"}}));
  // The second call is left open on purpose, so that it is still running when the API object is
  // destroyed.
  world.service.on("GET", "/account/v1/mobile_binded", FakeAnswer::noAnswer());
  auto api = std::make_unique<YQUserApi>();
  std::vector<json> first, second;
  api->validMobileSource(kMobile, [&first](json answer) { first.push_back(answer); });
  api->validBindMobile(kMobile, "86", [&second](json answer) { second.push_back(answer); });
  // Both conditions are needed. The first answer alone doesn't show that the second request has
  // reached the service, and destroying the object before that would test something else.
  ASSERT_TRUE(
      servicetest::waitFor([&] { return first.size() == 1 && world.service.requestCount() == 2; }));
  EXPECT_EQ(first.front(), json({{"is_sns", "no"}}));
  api.reset();  // cancels the unanswered second call, which still calls back with nothing
  ASSERT_TRUE(servicetest::waitFor([&] { return second.size() == 1; }));
  EXPECT_TRUE(second.front().is_null());
  // Destroying the object must not call the finished first call back again.
  EXPECT_EQ(first.size(), 1u);
}

TEST_F(YQUserApiTest, AvatarUploadGoesUpAsOnePngAndOutlivesTheApi) {
  platform::Application::shared().resetForTesting();
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();

  // The answers are used in turn, one for each pass of the loop below: an object with status 201,
  // an array, and a refusal.
  world.service.on(
      "POST", "/account/v1/users/avatars",
      std::vector<FakeAnswer>{FakeAnswer::json({{"avatar", "https://img.example/a.png"},
                                                {"avatar_thumb", "https://img.example/a_s.png"}},
                                               201),
                              FakeAnswer::json(json::array({"https://img.example/a.png"})),
                              FakeAnswer::json(error("ValidationError"), 400)});
  const auto image = YQPixelImage::filled(3, 2, 200, 10, 10);
  std::vector<std::shared_ptr<YQAvatarModel>> avatars;
  // Counter and list are declared outside the loop because the callbacks refer to them after the
  // API object of that pass is gone.
  int calls = 0;
  for (int i = 0; i < 3; ++i) {
    auto api = std::make_unique<YQUserApi>();
    api->uploadAvatar(image, [&](std::shared_ptr<YQAvatarModel> avatar) {
      ++calls;
      avatars.push_back(std::move(avatar));
    });
    api.reset();  // the upload is not the API object's to cancel
    // Waiting inside the loop keeps one upload at a time, so upload i gets answer i and avatars[i]
    // belongs to it.
    ASSERT_TRUE(servicetest::waitFor([&] { return calls == i + 1; }));
  }
  // Has to stop the test on failure, because the next lines read through the pointer. The avatar
  // field becomes url and avatar_thumb becomes thumbUrl.
  ASSERT_TRUE(avatars[0]);
  EXPECT_EQ(avatars[0]->url, "https://img.example/a.png");
  EXPECT_EQ(avatars[0]->thumbUrl, "https://img.example/a_s.png");
  EXPECT_FALSE(avatars[1]);  // not a JSON object
  EXPECT_FALSE(avatars[2]);  // refused
  ASSERT_FALSE(log.empty());
  // The third upload was refused, so its error is the newest line in the log.
  EXPECT_EQ(log.back().rfind("upload error:", 0), 0u) << log.back();

  // This is the refused third upload. It carries the same image as the others, so its form shows
  // what a successful one sends too.
  auto request = world.service.lastRequest();
  EXPECT_EQ(request->header("Authorization"), apitables::expectedAuthorization());
  ASSERT_EQ(request->parts.size(), 1u);
  EXPECT_EQ(request->parts[0].name, "avatar");
  EXPECT_EQ(request->parts[0].fileName, "avatar.png");
  // The uploaded bytes must equal the image's own PNG data, so the picture is neither scaled nor
  // encoded in another format on the way.
  EXPECT_EQ(request->parts[0].content, image->pngData());
  platform::MainQueue::shared().advance(1);
  platform::Application::shared().resetForTesting();
}

}  // namespace yq_user_api_test
