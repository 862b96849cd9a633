/*
 * Turns each account operation into a service call: a constant row gives the verb, path and token
 * rule, the method checks its arguments and builds the query or body, and YQBaseApi sends it. A
 * call through request brings a result for when no answer comes, a converter for a 200 and, where
 * refusals matter, a converter for other statuses. Two calls use send so that they can pass on the
 * error's own information. The short profile updates meet in updateWithRequestDict, while the
 * rename goes separately to get its own messages.
 */
#include "service/YQUserApi.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "service/YQApiReplies.h"
#include "service/YQImageUpload.h"

using nlohmann::json;
using Text = YQUserApi::Text;

namespace {
using Verb = YQApiOperation::Verb;
constexpr const char* kErrorOnly = "request error:%@";

// name, verb, path, prefix (0 account, 2 sms), token, overlay, failure log line
// clang-format off
const YQApiOperation kLoginWithAccount{"loginWithAccount:password:done:", Verb::Post, "account/%@/login", 0, false, false, kErrorOnly};
const YQApiOperation kLoginWithMobile{"loginWithMobile:captcha:done:", Verb::Post, "account/%@/login_by_mobile", 0, false, false, kErrorOnly};
const YQApiOperation kRegister{"registerWithAccount:areaCode:password:type:captcha:userName:done:", Verb::Post, "account/%@/register", 0, false, false, kErrorOnly};
// The path holds three places but the call passes two arguments, account and area code in that
// order, so the first place is not the caller's to fill.
const YQApiOperation kValidAccount{"validAccount:areaCode:done:", Verb::Get, "account/%@/account_exist?account=%@&mobile_country_code=%@", 0, false, false, kErrorOnly};
const YQApiOperation kValidMobile{"validMobile:areaCode:done:", Verb::Get, "sms/%@/verify_mobile?mobile=%@&country_code=%@", 0, false, false, kErrorOnly};
const YQApiOperation kValidMobileSource{"validMobileSource:done:", Verb::Get, "account/%@/is_sns_account?mobile=%@", 0, false};
const YQApiOperation kValidBindMobile{"validBindMobile:areaCode:done:", Verb::Get, "account/%@/mobile_binded?mobile=%@&mobile_country_code=%@", 0, false};
const YQApiOperation kValidBindSnsId{"validBindSnsId:type:done:", Verb::Get, "account/%@/oauth_account?sns_user_id=%@&type=%@", 0, true};
const YQApiOperation kBindSnsId{"bindSnsId:snsType:bindType:accountType:account:password:userName:avatarUrl:done:", Verb::Post, "account/%@/oauth_account", 0, false};
const YQApiOperation kCaptcha{"captchaWithMobile:areaCode:type:done:", Verb::Post, "sms/%@/codes", 2, false};
const YQApiOperation kValidCaptcha{"validCaptcha:mobile:areaCode:type:done:", Verb::Post, "sms/%@/verify_code", 2, false};
const YQApiOperation kUpdatePassword{"updatePassword:oldPassword:done:", Verb::Post, "account/%@/update_password", 0, true, false, kErrorOnly};
const YQApiOperation kResetPassword{"resetPassword:mobile:areaCode:captcha:done:", Verb::Post, "account/%@/reset_password", 0, false};
const YQApiOperation kUpdateMobile{"updateMobile:areaCode:captcha:done:", Verb::Post, "account/%@/bind_mobile", 0, true, false, nullptr};
const YQApiOperation kGetUserProfile{"getUserProfile:", Verb::Get, "account/%@/userinfo", 0, true};
const YQApiOperation kUpdateWithRequestDict{"updateWithRequestDict:done:", Verb::Put, "account/%@/userinfo", 0, true};
const YQApiOperation kUpdateUserName{"updateUserName:done:", Verb::Put, "account/%@/userinfo", 0, true};
// Not sent through the frame: the image upload's own request. The row names it and its log.
const YQApiOperation kUploadAvatar{"uploadAvatar:done:", Verb::Post, "account/%@/users/avatars", 0, true, false, "upload error:%@"};
// clang-format on

// Missing texts go into a body as "" (into a query as the base's orNull writes them).
std::string orEmpty(const Text& text) { return text.value_or(""); }

// This pair serves the RawDone calls: the first takes a 200, the second another status. The status
// number is dropped, so the caller must tell success from refusal by the answer's fields.
json same(const json& answer) { return answer; }
json sameWhateverStatus(int, const json& answer) { return answer; }

// The "sign" of the SMS calls: MD5 of salt, mobile and salt again, in lower-case hex. The salt
// is a deployment value shared with the service.
std::string smsSign(const std::string& mobile) {
  const std::string salt = platform::Config::shared().string("smsSalt");
  return YQTool::md5(salt + mobile + salt).value_or("");
}

// "妈妈" 1, "爸爸" 2, "老师" 3, in the order given; other names are left out.
json roleNumbers(const std::vector<json>& roles) {
  // Starts as an array, so that a list without a known name gives [] and not null. For example,
  // 老师, 奶奶, 妈妈 gives [3, 1]; a repeated name gives its number twice.
  json numbers = json::array();
  for (const auto& role : roles) {
    // get_ref throws on a value of another type, so anything but text has to be skipped first.
    if (!role.is_string()) continue;
    const auto& name = role.get_ref<const std::string&>();
    if (name == "妈妈") numbers.push_back(1);
    if (name == "爸爸") numbers.push_back(2);
    if (name == "老师") numbers.push_back(3);
  }
  return numbers;
}

// Reads the refusal code of bindSnsId's answer. A missing or unlisted code falls through to the
// general text, so the user gets some message in every case.
std::string bindMessage(const json& answer) {
  const auto code = YQApiReplies::code(answer);
  if (code == "AccountHasExist") return "帐号已绑定，无需再次绑定";
  if (code == "AccountNotExist") return "星果帐号不存在";
  if (code == "InvalidPassword") return "无效密码";
  return "绑定失败";
}

// request delivers one value, while these callbacks take two, so the pair is split here. done must
// not be empty, as calling an empty std::function throws; the methods that use this check it
// before they wrap it.
template <class A, class B>
std::function<void(std::pair<A, B>)> unpacked(std::function<void(A, B)> done) {
  return [done = std::move(done)](std::pair<A, B> result) {
    done(std::move(result.first), std::move(result.second));
  };
}
}  // namespace

// The null json() is what done gets when no answer came; a refused sign-in still brings its
// answer, from which the code can be read.
void YQUserApi::loginWithRequest(const YQApiOperation& operation, const json& body, RawDone done) {
  request<json>(operation, {}, body, {json(), same, sameWhateverStatus}, std::move(done));
}

void YQUserApi::loginWithAccount(const Text& account, const Text& password, RawDone done) {
  if (!account || !password || !done) return;
  loginWithRequest(kLoginWithAccount, {{"account", *account}, {"password", *password}},
                   std::move(done));
}

void YQUserApi::loginWithMobile(const Text& mobile, const Text& captcha, RawDone done) {
  if (!mobile || !captcha || !done) return;
  loginWithRequest(kLoginWithMobile, {{"mobile", *mobile}, {"smscode", *captcha}}, std::move(done));
}

void YQUserApi::registerWithAccount(const Text& account, const Text& areaCode, const Text& password,
                                    const Text& type, const Text& captcha, const Text& userName,
                                    RawDone done) {
  if (!account || !password || !done) return;
  // The SMS code goes under "code" here, but under "smscode" in loginWithMobile and the reset and
  // mobile-binding calls, so a body cannot be copied from one to another.
  const json body = {{"account", *account},
                     {"password", *password},
                     {"type", orEmpty(type)},
                     {"code", orEmpty(captcha)},
                     {"user_name", orEmpty(userName)},
                     {"mobile_country_code", orEmpty(areaCode)}};
  request<json>(kRegister, {}, body, {json(), same, sameWhateverStatus}, std::move(done));
}

void YQUserApi::validAccount(const Text& account, const Text& areaCode, FlagDone done) {
  if (!account || !done) return;
  // false is also the result when no answer comes, so the caller cannot tell a free account from a
  // check that failed.
  request<bool>(
      kValidAccount, {*account, orNull(areaCode)}, std::nullopt,
      {false, [](const json& answer) { return YQApiReplies::textEquals(answer, "exist", "yes"); }},
      std::move(done));
}

void YQUserApi::validMobile(const Text& mobile, const Text& areaCode, FlagDone done) {
  if (!mobile || !done) return;
  request<bool>(
      kValidMobile, {*mobile, orNull(areaCode)}, std::nullopt,
      {false, [](const json& answer) { return YQApiReplies::textEquals(answer, "status", "yes"); }},
      std::move(done));
}

void YQUserApi::validMobileSource(const Text& mobile, RawDone done) {
  if (!mobile || !done) return;
  request<json>(kValidMobileSource, {*mobile}, std::nullopt, {json(), same, sameWhateverStatus},
                std::move(done));
}

void YQUserApi::validBindMobile(const Text& mobile, const Text& areaCode, RawDone done) {
  if (!mobile || !done) return;
  request<json>(kValidBindMobile, {*mobile, orNull(areaCode)}, std::nullopt,
                {json(), same, sameWhateverStatus}, std::move(done));
}

void YQUserApi::validBindSnsId(const Text& snsId, const Text& type, RawDone done) {
  if (!snsId || !type || !done) return;
  request<json>(kValidBindSnsId, {*snsId, *type}, std::nullopt, {json(), same, sameWhateverStatus},
                std::move(done));
}

void YQUserApi::bindSnsId(const Text& snsId, const Text& snsType, const Text& bindType,
                          const Text& accountType, const Text& account, const Text& password,
                          const Text& userName, const Text& avatarUrl, BindDone done) {
  // The outside-account kind is required too: the service cannot link an account without it.
  if (!snsId || !snsType || !bindType || !accountType || !account || !password || !done) return;
  json body = {{"bind_type", *bindType},          {"sns_user_id", *snsId}, {"type", *snsType},
               {"account_type", *accountType},    {"account", *account},   {"password", *password},
               {"sns_avatar", orEmpty(avatarUrl)}};
  // An empty name leaves its key out, unlike the avatar, which is sent as "" when missing.
  if (!YQTool::isEmptyString(userName)) body["user_name"] = *userName;
  using Result = std::pair<json, Text>;
  // Three ways to end: a 200 gives (answer, nothing), a refusal with "AccountNotExist" gives
  // (null, "星果帐号不存在"), and no answer gives (null, "额，服务器忙~~"). The refused answer itself is not
  // passed on, only the text chosen from it.
  request<Result>(kBindSnsId, {}, body,
                  {{json(), "额，服务器忙~~"},
                   [](const json& answer) {
                     return Result{answer, std::nullopt};
                   },
                   [](int, const json& answer) {
                     return Result{json(), bindMessage(answer)};
                   }},
                  unpacked(std::move(done)));
}

void YQUserApi::captchaWithMobile(const Text& mobile, const Text& areaCode, const Text& type,
                                  FlagAnswerDone done) {
  if (!mobile || !type || !done) return;
  // The sign is made from the same mobile that goes in the body, so a change to the number's form
  // must reach both.
  const json body = {{"mobile", *mobile},
                     {"type", *type},
                     {"sign", smsSign(*mobile)},
                     {"country_code", orEmpty(areaCode)}};
  using Result = std::pair<bool, json>;
  // A refusal keeps its answer beside the false, so the caller can read the reason; a call without
  // an answer gives (false, null).
  request<Result>(kCaptcha, {}, body,
                  {{false, json()},
                   [](const json& answer) {
                     return Result{true, answer};
                   },
                   [](int, const json& answer) {
                     return Result{false, answer};
                   }},
                  unpacked(std::move(done)));
}

void YQUserApi::validCaptcha(const Text& code, const Text& mobile, const Text& areaCode,
                             const Text& type, FlagAnswerDone done) {
  if (!code || !mobile || !type || !done) return;
  const json body = {{"mobile", *mobile},
                     {"type", *type},
                     {"sign", smsSign(*mobile)},
                     {"code", *code},
                     {"country_code", orEmpty(areaCode)}};
  using Result = std::pair<bool, json>;
  request<Result>(kValidCaptcha, {}, body,
                  {{false, json()},
                   [](const json& answer) {
                     // A 200 says only that the check ran: an answer whose "result" is not "pass"
                     // gives (false, answer), the same shape as a refusal by status.
                     return Result{YQApiReplies::textEquals(answer, "result", "pass"), answer};
                   },
                   [](int, const json& answer) {
                     return Result{false, answer};
                   }},
                  unpacked(std::move(done)));
}

void YQUserApi::updatePassword(const Text& password, const Text& oldPassword, RawDone done) {
  if (!password || !oldPassword || !done) return;
  // The new password comes first in the parameters and second in the body. Both have the same
  // type, so the compiler would not notice a swap.
  request<json>(kUpdatePassword, {},
                json{{"old_password", *oldPassword}, {"new_password", *password}},
                {json(), same, sameWhateverStatus}, std::move(done));
}

void YQUserApi::resetPassword(const Text& password, const Text& mobile, const Text& areaCode,
                              const Text& captcha, FlagAnswerDone done) {
  // The SMS code is required too: without it the service can only refuse.
  if (!password || !mobile || !captcha || !done) return;
  const json body = {{"mobile", *mobile},
                     {"new_password", *password},
                     {"smscode", *captcha},
                     {"mobile_country_code", orEmpty(areaCode)}};
  // send is used here because request takes its no-answer result beforehand, while this call must
  // pass on the error's userInfo, known only later. done is copied into both handlers, since
  // either may be the one that runs.
  send(
      kResetPassword, {}, body,
      [done](int status, const json& answer) {
        done(status == 200 && YQApiReplies::textEquals(answer, "message", "success"), answer);
      },
      [done](const platform::Error& error) {
        logFailure(kResetPassword, error);
        done(false, error.userInfo());
      });
}

void YQUserApi::updateMobile(const Text& mobile, const Text& areaCode, const Text& captcha,
                             FlagAnswerDone done) {
  if (!mobile || !captcha || !done) return;
  const json body = {
      {"mobile", *mobile}, {"smscode", *captcha}, {"mobile_country_code", orEmpty(areaCode)}};
  // Here the status alone decides, without the "message" test of resetPassword. A refusal gives
  // (false, answer) and a failure (false, userInfo), so the second value's shape differs with the
  // cause.
  send(
      kUpdateMobile, {}, body,
      [done](int status, const json& answer) { done(status == 200, answer); },
      [done](const platform::Error& error) {
        logFailure(kUpdateMobile, error);
        done(false, error.userInfo());
      });
}

void YQUserApi::getUserProfile(UserDone done) {
  if (!done) return;
  using Result = std::shared_ptr<YQUserModel>;
  request<Result>(kGetUserProfile, {}, std::nullopt,
                  {nullptr,
                   [](const json& answer) {
                     // The profile lies under "userInfo" in this answer, while the update calls
                     // read it from the answer itself.
                     return YQApiReplies::recordAt<YQUserModel>(kGetUserProfile, answer,
                                                                "userInfo");
                   }},
                  std::move(done));
}

void YQUserApi::updateWithRequestDict(const std::optional<json>& dict, UserDone done) {
  if (!done) return;
  using Result = std::shared_ptr<YQUserModel>;
  request<Result>(kUpdateWithRequestDict, {}, dict,
                  {nullptr,
                   [](const json& answer) {
                     return YQApiReplies::record<YQUserModel>(kUpdateWithRequestDict, answer);
                   }},
                  std::move(done));
}

void YQUserApi::updateUserName(const Text& name, UserMessageDone done) {
  if (!name || !done) return;
  using Result = std::pair<std::shared_ptr<YQUserModel>, Text>;
  request<Result>(
      kUpdateUserName, {}, json{{"user_name", *name}},
      {{nullptr, "请求错误"},
       [](const json& answer) {
         return Result{YQApiReplies::record<YQUserModel>(kUpdateUserName, answer), std::nullopt};
       },
       [](int, const json& answer) {
         // The same code that bindMessage reads as an existing binding means here that the name is
         // taken.
         const bool taken = YQApiReplies::code(answer) == "AccountHasExist";
         return Result{nullptr, taken ? "用户名已存在" : "修改失败"};
       }},
      unpacked(std::move(done)));
}

void YQUserApi::updateAvatarUrl(const Text& avatarUrl, UserDone done) {
  // done is checked in updateWithRequestDict, so the short updates test only their own values.
  if (!avatarUrl) return;
  updateWithRequestDict(json{{"avatar", *avatarUrl}}, std::move(done));
}

void YQUserApi::updateSignature(const Text& signature, UserDone done) {
  if (!signature) return;
  updateWithRequestDict(json{{"signature", *signature}}, std::move(done));
}

void YQUserApi::updateProvince(const Text& province, const Text& city, UserDone done) {
  if (!province || !city) return;
  updateWithRequestDict(json{{"province", *province}, {"city", *city}}, std::move(done));
}

void YQUserApi::updateRoles(const std::vector<std::string>& roles, UserDone done) {
  if (roles.empty()) return;
  // roleNumbers takes json values, so the iterator pair first makes a json text of each name. The
  // empty check above looks at the names given: a list with only unknown names still sends "role"
  // as [].
  updateWithRequestDict(json{{"role", roleNumbers({roles.begin(), roles.end()})}}, std::move(done));
}

void YQUserApi::updateUser(const std::shared_ptr<YQUserModel>& user, UserDone done) {
  // user_id serves only as a condition and does not go into the body; the operation's row asks for
  // the token.
  if (!user || !user->user_id || !done) return;
  // All five keys go each time, with "" for a missing text and [] when no role is known, so the
  // user passed in should hold the whole profile and not just the changed fields.
  const json body = {{"province", orEmpty(user->province)},
                     {"city", orEmpty(user->city)},
                     {"avatar", orEmpty(user->avatar)},
                     {"signature", orEmpty(user->signature)},
                     {"role", roleNumbers(user->role)}};
  updateWithRequestDict(body, std::move(done));
}

void YQUserApi::uploadAvatar(const std::shared_ptr<YQPixelImage>& image, AvatarDone done) {
  if (!image || !done) return;
  // The base's name is needed: this class's own uploadAvatar hides the four-argument one, and an
  // unqualified call would not compile.
  YQBaseApi::uploadAvatar(YQImageUpload::kUserAvatar, kUploadAvatar, image, std::move(done));
}
