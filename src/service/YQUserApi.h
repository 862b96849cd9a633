#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPixelImage.h"
#include "records/YQAvatarModel.h"
#include "records/YQUserModel.h"
#include "service/YQBaseApi.h"

// The account calls: sign-in, registration, the checks the account screens make before they go
// on, SMS codes, passwords, mobile and outside-account binding, and the signed-in user's
// profile and avatar. A missing required argument (nothing, not an empty text) sends nothing
// and calls nothing back; `done` always comes on the main queue.
class YQUserApi : public YQBaseApi {
 public:
  // The service's answer as received, whatever its status; null when no answer came.
  using RawDone = std::function<void(nlohmann::json)>;
  using FlagDone = std::function<void(bool)>;
  // A flag and the answer (see each operation for what the answer is after a failure).
  using FlagAnswerDone = std::function<void(bool, nlohmann::json)>;
  using UserDone = std::function<void(std::shared_ptr<YQUserModel>)>;
  // The profile, or nothing and a text for the user.
  using UserMessageDone = std::function<void(std::shared_ptr<YQUserModel>, Text message)>;
  // The answer after a 200 (else null), or a text for the user.
  using BindDone = std::function<void(nlohmann::json, Text message)>;
  using AvatarDone = std::function<void(std::shared_ptr<YQAvatarModel>)>;

  // Sign-in by account and password: the raw answer ("token", "user_id", or "code").
  void loginWithAccount(const Text& account, const Text& password, RawDone done);
  // Sign-in by mobile number and SMS code: the raw answer.
  void loginWithMobile(const Text& mobile, const Text& captcha, RawDone done);
  // Registration (account, password and done required; the others go as "" when missing).
  void registerWithAccount(const Text& account, const Text& areaCode, const Text& password,
                           const Text& type, const Text& captcha, const Text& userName,
                           RawDone done);
  // Whether the account exists: true only after a 200 whose "exist" is "yes".
  void validAccount(const Text& account, const Text& areaCode, FlagDone done);
  // Whether SMS codes can go to the number: true only after a 200 whose "status" is "yes".
  void validMobile(const Text& mobile, const Text& areaCode, FlagDone done);
  // Whether the number's account came from an outside account: the raw answer ("is_sns").
  void validMobileSource(const Text& mobile, RawDone done);
  // Whether the number is bound to an account: the raw answer ("binded").
  void validBindMobile(const Text& mobile, const Text& areaCode, RawDone done);
  // Whether the outside account is linked: the raw answer ("binded", "token", "user_id").
  // The one check before sign-in that carries whatever authorization is stored.
  void validBindSnsId(const Text& snsId, const Text& type, RawDone done);
  // Links an outside account to an existing account ("bindonly") or to a new one for a mobile
  // number ("create_and_bind"). Another status gives a message chosen by the answer's code.
  void bindSnsId(const Text& snsId, const Text& snsType, const Text& bindType,
                 const Text& accountType, const Text& account, const Text& password,
                 const Text& userName, const Text& avatarUrl, BindDone done);
  // Asks for an SMS code for one purpose ("login", "register", "find_password", …):
  // (true after a 200, the answer); after a failure (false, null).
  void captchaWithMobile(const Text& mobile, const Text& areaCode, const Text& type,
                         FlagAnswerDone done);
  // Checks an SMS code: (true when the 200 answer's "result" is "pass", the answer).
  void validCaptcha(const Text& code, const Text& mobile, const Text& areaCode, const Text& type,
                    FlagAnswerDone done);
  // Changes the signed-in user's password (the new one first): the raw answer.
  void updatePassword(const Text& password, const Text& oldPassword, RawDone done);
  // Sets a new password with an SMS code: (true when the 200 answer's "message" is "success",
  // the answer); after a failure (false, the failure's user information).
  void resetPassword(const Text& password, const Text& mobile, const Text& areaCode,
                     const Text& captcha, FlagAnswerDone done);
  // Binds a mobile number to the signed-in account: (true after a 200, the answer); after a
  // failure (false, the failure's user information).
  void updateMobile(const Text& mobile, const Text& areaCode, const Text& captcha,
                    FlagAnswerDone done);

  // The signed-in user's profile (from the answer's "userInfo").
  void getUserProfile(UserDone done);
  // Updates the profile with the given keys (no body without them): the updated profile.
  void updateWithRequestDict(const std::optional<nlohmann::json>& dict, UserDone done);
  // Renames the user: (profile, nothing), or (nothing, "用户名已存在" / "修改失败" / "请求错误").
  void updateUserName(const Text& name, UserMessageDone done);
  void updateAvatarUrl(const Text& avatarUrl, UserDone done);
  void updateSignature(const Text& signature, UserDone done);
  void updateProvince(const Text& province, const Text& city, UserDone done);
  // The role names ("妈妈", "爸爸", "老师") go as their numbers; others are left out. An empty
  // list sends nothing.
  void updateRoles(const std::vector<std::string>& roles, UserDone done);
  // Sends the user's place, avatar, signature and roles; the user must have a `user_id`.
  void updateUser(const std::shared_ptr<YQUserModel>& user, UserDone done);
  // Uploads the user's avatar. The upload runs to its end even when this object goes away.
  void uploadAvatar(const std::shared_ptr<YQPixelImage>& image, AvatarDone done);

 private:
  // Runs a sign-in and hands over the raw answer.
  void loginWithRequest(const YQApiOperation& operation, const nlohmann::json& body, RawDone done);
};
