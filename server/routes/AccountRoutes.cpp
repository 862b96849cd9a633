// Sign-in, registration, SMS codes, outside accounts and the signed-in user's profile.
#include <algorithm>
#include <cctype>

#include "server/Call.h"
#include "server/MediaFolder.h"
#include "server/ServiceCrypto.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// How long a checked SMS code vouches for its number, in seconds.
constexpr long long kVerifiedFor = 600;

// A code is saved and checked together with its purpose. The handlers below name "login",
// "register", "find_password" and "bind_mobile" literally, so renaming an entry here would leave
// its handler without codes.
const std::vector<std::string> kSmsPurposes = {"login", "register", "find_password", "bind_mobile",
                                               "activate_account"};

// Accepts 5 to 20 digits and nothing else: "12345" passes, while "+12345" and "123 45" do not.
// This is a check of form only.
bool isMobile(const std::string& mobile) {
  return mobile.size() >= 5 && mobile.size() <= 20 &&
         std::all_of(mobile.begin(), mobile.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Who signed in: the user's id and a new token.
Answer signedIn(Call& call, const std::string& userId) {
  // Each sign-in issues a token of its own. Callers must have settled who the user is before they
  // come here.
  return Answer::ok({{"user_id", userId}, {"token", call.store().issueToken(userId)}});
}

std::string mobileOf(Call& call, const std::string& field = "mobile") {
  std::string mobile = call.text(field);
  if (!isMobile(mobile)) throw ServiceError::badInput(field, "must be a mobile number");
  return mobile;
}

// The SMS requests carry the MD5 of salt, mobile number and salt.
void checkSign(Call& call, const std::string& mobile) {
  // With salt "s" and number "12345" the digest is taken over "s12345s". The comparison is of
  // exact text, so the letter case of the digits counts.
  const std::string expected = ServiceCrypto::md5Hex(call.smsSalt() + mobile + call.smsSalt());
  if (call.text("sign") != expected) throw ServiceError::badInput("sign", "does not match");
}

std::string purposeOf(Call& call) {
  std::string purpose = call.text("type");
  if (std::find(kSmsPurposes.begin(), kSmsPurposes.end(), purpose) == kSmsPurposes.end()) {
    throw ServiceError::badInput("type", "is not an SMS purpose");
  }
  return purpose;
}

// Checks an SMS code; `consume` spends it (the step it guards is done).
void checkCode(Call& call, const std::string& mobile, const std::string& purpose,
               const std::string& code, bool consume) {
  // With `consume` false a correct code stays usable for a later step; with true it is spent by
  // this call.
  switch (call.store().checkCode(mobile, purpose, code, consume)) {
    case ServiceStore::CodeCheck::Pass:
      return;
    case ServiceStore::CodeCheck::TooManyAttempts:
      throw ServiceError(400, "VerifyTimesExceeded", "too many wrong codes; ask for a new one");
    // A wrong code and a code that was never asked for get the same answer.
    case ServiceStore::CodeCheck::Wrong:
    case ServiceStore::CodeCheck::None:
      throw ServiceError(400, "InvalidSMSCode", "the SMS code is not valid");
  }
}

// For passwords about to be set, not for those being compared. The length is in bytes: 128 pass
// and 129 do not, and a Chinese character takes three in UTF-8.
void checkPassword(const std::string& password) {
  if (password.empty()) throw ServiceError(400, "EmptyPassword", "the password is empty");
  if (password.size() > 128) throw ServiceError::badInput("password", "is too long");
}

// A new account with its profile.
std::string createAccount(Call& call, const std::string& userName, const std::string& mobile,
                          const std::string& password, const std::string& regType) {
  // User names and mobile numbers are both looked up through findAccount, so each must be free. An
  // empty number is not looked up.
  if (call.store().findAccount(userName) || (!mobile.empty() && call.store().findAccount(mobile))) {
    throw ServiceError(400, "AccountHasExist", "the account exists already");
  }
  const std::string userId = call.store().newId("user", 1001);
  // The account holds what sign-in needs, and the "user" document holds the profile. Both are
  // created here because handlers that find an account go on to read its profile.
  call.store().addAccount(userId, userName, mobile, password);
  call.store().put("user", userId,
                   {{"user_id", userId},
                    {"user_name", userName},
                    {"mobile_phone", mobile},
                    {"avatar", ""},
                    {"avatar_thumb", ""},
                    {"province", ""},
                    {"city", ""},
                    {"signature", ""},
                    {"role", json::array()},
                    {"is_columnist", "0"},
                    {"reg_type", regType},
                    {"reg_time", nowText()}});
  return userId;
}

json profileOf(Call& call, const std::string& userId) {
  return required(call, "user", userId, "user");
}

// The place picker sends ids; the profile keeps and answers the names. A name that the
// profile holds already may come back as it is. A city must lie in the province sent with it.
void updatePlace(Call& call, json& user) {
  // Works on the caller's copy of the profile and stores nothing, so a throw here leaves the saved
  // profile as it was. A field that was not sent keeps its value.
  const auto provinceValue = call.optionalText("province");
  const auto cityValue = call.optionalText("city");
  std::optional<json> province;
  if (provinceValue) {
    province = call.store().get("province", *provinceValue);
    // A text that is no known id passes only if it equals the name already held, which lets a
    // client send the profile back unchanged.
    if (!province && *provinceValue != textOf(user, "province")) {
      throw ServiceError::badInput("province", "is not a province");
    }
    user["province"] = province ? textOf(*province, "province_name") : *provinceValue;
  }
  if (cityValue) {
    auto city = call.store().get("city", *cityValue);
    if (!city && *cityValue != textOf(user, "city")) {
      throw ServiceError::badInput("city", "is not a city");
    }
    // Compares only when both values were sent as ids, since a name sent back has no province
    // record to compare with.
    if (city && province && textOf(*city, "province_id") != textOf(*province, "province_id")) {
      throw ServiceError::badInput("city", "is not in the province");
    }
    user["city"] = city ? textOf(*city, "city_name") : *cityValue;
  }
}

Answer updateProfile(Call& call) {
  // A copy of the whole profile: the fields that were sent are changed in it, and the whole
  // document is put back at the end.
  json user = profileOf(call, call.userId());
  // Checked before anything is kept.
  updatePlace(call, user);
  if (auto name = call.optionalText("user_name")) {
    if (name->empty()) throw ServiceError::badInput("user_name", "is empty");
    auto holder = call.store().findAccount(*name);
    // Finding the user's own account is fine, so sending the present name again is no conflict.
    if (holder && holder->userId != call.userId()) {
      throw ServiceError(400, "AccountHasExist", "the user name is taken");
    }
    // The name is held by the account, for signing in, and by the profile, for showing, so both
    // are changed.
    call.store().setUserName(call.userId(), *name);
    user["user_name"] = *name;
  }
  for (const char* key : {"avatar", "signature"}) {
    if (auto value = call.optionalText(key)) {
      user[key] = *value;
      // The thumbnail has no field of its own in the request; it follows the avatar.
      if (std::string(key) == "avatar") user["avatar_thumb"] = *value;
    }
  }
  // The list that is sent replaces the old roles as a whole; without the field they stay as they
  // are.
  if (call.has("role")) {
    json roles = json::array();
    for (const auto& role : call.list("role")) {
      // The type is tested first because get<int>() throws a JSON error of its own on a text. A
      // value such as 2.0 is refused as well, being no integer.
      if (!role.is_number_integer() || role.get<int>() < 1 || role.get<int>() > 3) {
        throw ServiceError::badInput("role", "takes the numbers 1, 2 and 3");
      }
      roles.push_back(role);
    }
    user["role"] = roles;
  }
  call.store().put("user", call.userId(), user);
  return Answer::ok(user);
}

// An outside account is linked to one of ours under "<type>:<outside id>".
std::string outsideKey(const std::string& type, const std::string& snsId) {
  // The type in front keeps equal ids of different services apart: "qq:42" and "weibo:42" are two
  // links.
  return type + ":" + snsId;
}

void checkOutsideType(const std::string& type, const std::string& field) {
  if (type != "weibo" && type != "qq" && type != "wechat") {
    throw ServiceError::badInput(field, "must be weibo, qq or wechat");
  }
}

// Links an outside account either to an existing account, proven by its password, or to a new one,
// proven by a mobile number checked beforehand. Both ways only settle `userId`; the link and the
// sign-in at the end are shared.
Answer bindOutsideAccount(Call& call) {
  const std::string bindType = call.text("bind_type");
  const std::string snsId = call.text("sns_user_id");
  const std::string type = call.text("type");
  checkOutsideType(type, "type");
  const std::string account = call.text("account");
  const std::string password = call.text("password");
  // Checked before either way is taken, so a refusal here creates no account and uses up no proof.
  if (call.store().get("sns", outsideKey(type, snsId))) {
    throw ServiceError(409, "AccountHasExist", "the outside account is linked already");
  }
  std::string userId;
  if (bindType == "bindonly") {
    auto found = call.store().findAccount(account);
    if (!found) throw ServiceError(400, "AccountNotExist", "no such account");
    if (!call.store().checkPassword(found->userId, password)) {
      throw ServiceError(400, "InvalidPassword", "the password is wrong");
    }
    userId = found->userId;
  } else if (bindType == "create_and_bind") {
    if (!isMobile(account)) throw ServiceError::badInput("account", "must be a mobile number");
    checkPassword(password);
    // The number must be the person's own: its "bind_mobile" code was checked just before.
    const std::string proof = account + ":bind_mobile";
    auto verified = call.store().get("sms_verified", proof);
    // A proof from second 1000 still counts at 1600 and is refused at 1601. A record without a
    // time reads as 0 and so counts as expired.
    if (!verified || nowSeconds() - verified->value("at", 0LL) > kVerifiedFor) {
      throw ServiceError(400, "InvalidSMSCode", "the mobile number was not verified");
    }
    // Removed before the account is created, so that one check of a number vouches for one account
    // at most.
    call.store().remove("sms_verified", proof);
    // Without a user name the mobile number serves as the name.
    const std::string userName = call.optionalText("user_name").value_or(account);
    // The "sns" given here is what the is_sns_account route looks for later.
    userId = createAccount(call, userName, account, password, "sns");
    json user = profileOf(call, userId);
    // createAccount leaves both picture fields empty, so the profile is read back and stored a
    // second time with the outside picture.
    user["avatar"] = user["avatar_thumb"] = call.optionalText("sns_avatar").value_or("");
    call.store().put("user", userId, user);
  } else {
    throw ServiceError::badInput("bind_type", "must be bindonly or create_and_bind");
  }
  // Written last, when `userId` names an account that exists; the refusals above therefore leave
  // no link behind.
  call.store().put("sns", outsideKey(type, snsId),
                   {{"sns_id", outsideKey(type, snsId)}, {"user_id", userId}});
  return signedIn(call, userId);
}
}  // namespace

// Each entry gives method, path, need for a token and handler. Handlers return an Answer or throw
// a ServiceError. Those that read call.userId() are marked Token::Required; the others find the
// account from what the request sends.
std::vector<Route> accountRoutes() {
  return {
      {"POST", "/account/v1/login", Token::None,
       [](Call& call) {
         const std::string login = call.text("account");
         // A missing password is treated like an empty one, so both get the EmptyPassword answer.
         const std::string password = call.optionalText("password").value_or("");
         if (password.empty()) throw ServiceError(400, "EmptyPassword", "the password is empty");
         auto account = call.store().findAccount(login);
         if (!account) throw ServiceError(400, "AccountNotExist", "no such account");
         if (!call.store().checkPassword(account->userId, password)) {
           throw ServiceError(400, "InvalidPassword", "the password is wrong");
         }
         return signedIn(call, account->userId);
       }},
      {"POST", "/account/v1/login_by_mobile", Token::None,
       [](Call& call) {
         const std::string mobile = mobileOf(call);
         auto account = call.store().findAccount(mobile);
         if (!account) throw ServiceError(400, "AccountNotExist", "no such account");
         // Comes after the account lookup, so that a number without an account does not use up its
         // code.
         checkCode(call, mobile, "login", call.text("smscode"), true);
         return signedIn(call, account->userId);
       }},
      {"POST", "/account/v1/register", Token::None,
       [](Call& call) {
         const std::string account = call.text("account");
         const std::string password = call.text("password");
         checkPassword(password);
         // A request without a type counts as "mobile", the one kind accepted.
         if (call.optionalText("type").value_or("mobile") != "mobile") {
           throw ServiceError::badInput("type", "must be mobile");
         }
         if (!isMobile(account)) throw ServiceError::badInput("account", "must be a mobile number");
         // createAccount looks again, but asking here first means that a number already registered
         // is refused before its code is spent.
         if (call.store().findAccount(account)) {
           throw ServiceError(400, "AccountHasExist", "the account exists already");
         }
         checkCode(call, account, "register", call.text("code"), true);
         std::string userName = call.optionalText("user_name").value_or("");
         // Covers a name that is missing and one sent empty.
         if (userName.empty()) userName = account;
         return signedIn(call, createAccount(call, userName, account, password, "mobile"));
       }},
      {"GET", "/account/v1/account_exist", Token::None,
       [](Call& call) {
         auto account = call.query("account");
         if (!account) throw ServiceError::badInput("account", "is missing");
         return Answer::ok({{"exist", call.store().findAccount(*account) ? "yes" : "no"}});
       }},
      {"GET", "/sms/v1/verify_mobile", Token::None,
       [](Call& call) {
         // Judges the form of the number alone; no account is looked up and no message is sent.
         return Answer::ok(
             {{"status", isMobile(call.query("mobile").value_or("")) ? "yes" : "no"}});
       }},
      {"GET", "/account/v1/is_sns_account", Token::None,
       [](Call& call) {
         auto account = call.store().findAccount(call.query("mobile").value_or(""));
         // The test for an account must stand first, because profileOf needs its id. An unknown
         // number is answered with 0.
         const bool outside =
             account && textOf(profileOf(call, account->userId), "reg_type") == "sns";
         return Answer::ok({{"is_sns", outside ? 1 : 0}});
       }},
      {"GET", "/account/v1/mobile_binded", Token::None,
       [](Call& call) {
         const std::string mobile = call.query("mobile").value_or("");
         auto account = call.store().findAccount(mobile);
         // findAccount is used with user names as well, so the number is compared again: an
         // account that merely has this text as its name does not count as bound.
         return Answer::ok({{"binded", account && account->mobile == mobile ? "yes" : "no"}});
       }},
      {"GET", "/account/v1/oauth_account", Token::Optional,
       [](Call& call) {
         const std::string type = call.query("type").value_or("");
         checkOutsideType(type, "type");
         auto link =
             call.store().get("sns", outsideKey(type, call.query("sns_user_id").value_or("")));
         // Not being linked is an ordinary answer and not an error; a client can go on to the POST
         // route below to make the link.
         if (!link) return Answer::ok({{"binded", "no"}});
         // A linked account is signed in at once, so the answer holds the user id and a token
         // beside "binded".
         Answer answer = signedIn(call, textOf(*link, "user_id"));
         answer.body["binded"] = "yes";
         return answer;
       }},
      {"POST", "/account/v1/oauth_account", Token::None, bindOutsideAccount},
      {"POST", "/sms/v1/codes", Token::None,
       [](Call& call) {
         const std::string mobile = mobileOf(call);
         checkSign(call, mobile);
         const std::string purpose = purposeOf(call);
         // The remainder lies between 0 and 899999, so the code has six digits and no leading
         // zero: a drawn 5 gives 100005.
         const std::string code =
             std::to_string(100000 + std::stoul(ServiceCrypto::randomHex(3), nullptr, 16) % 900000);
         // Saved before it is sent, so that the code can already be checked when the message
         // arrives.
         call.store().saveCode(mobile, purpose, code);
         call.sendText(mobile, purpose, code);
         return Answer::ok({{"message", "success"}});
       }},
      {"POST", "/sms/v1/verify_code", Token::None,
       [](Call& call) {
         const std::string mobile = mobileOf(call);
         checkSign(call, mobile);
         const std::string purpose = purposeOf(call);
         // The code is not spent, so a step that takes the code itself, such as bind_mobile, can
         // still check it afterwards.
         checkCode(call, mobile, purpose, call.text("code"), false);
         // A step that takes no code of its own may follow (creating an account on binding).
         const std::string proof = mobile + ":" + purpose;
         // Kept under number and purpose, as in "12345:bind_mobile", the form bindOutsideAccount
         // looks up. Checking again overwrites the time and starts the 600 seconds anew.
         call.store().put("sms_verified", proof,
                          {{"sms_verified_id", proof}, {"at", nowSeconds()}});
         return Answer::ok({{"result", "pass"}});
       }},
      {"POST", "/account/v1/update_password", Token::Required,
       [](Call& call) {
         const std::string newPassword = call.text("new_password");
         // The new password is examined first, so an unusable one is refused before the old one is
         // compared.
         checkPassword(newPassword);
         if (!call.store().checkPassword(call.userId(), call.text("old_password"))) {
           // The client knows a wrong current password by this message.
           throw ServiceError(400, "InvalidPassword", "密码错误");
         }
         call.store().setPassword(call.userId(), newPassword);
         return Answer::ok({{"message", "success"}});
       }},
      {"POST", "/account/v1/reset_password", Token::None,
       [](Call& call) {
         const std::string mobile = mobileOf(call);
         const std::string password = call.text("new_password");
         checkPassword(password);
         auto account = call.store().findAccount(mobile);
         if (!account) throw ServiceError(400, "AccountNotExist", "no account has this number");
         // The code is spent only after the new password and the account have passed, so a mistake
         // in either does not cost the user the code.
         checkCode(call, mobile, "find_password", call.text("smscode"), true);
         call.store().setPassword(account->userId, password);
         return Answer::ok({{"message", "success"}});
       }},
      {"POST", "/account/v1/bind_mobile", Token::Required,
       [](Call& call) {
         const std::string mobile = mobileOf(call);
         auto holder = call.store().findAccount(mobile);
         // The user's own number passes, so binding it again is allowed.
         if (holder && holder->userId != call.userId()) {
           throw ServiceError(400, "MobileHasBinded", "the number belongs to another account");
         }
         checkCode(call, mobile, "bind_mobile", call.text("smscode"), true);
         // The account's number is used for signing in and the profile's is shown to the user;
         // changing just one would make them disagree.
         call.store().setMobile(call.userId(), mobile);
         json user = profileOf(call, call.userId());
         user["mobile_phone"] = mobile;
         call.store().put("user", call.userId(), user);
         return Answer::ok({{"message", "success"}});
       }},
      {"GET", "/account/v1/userinfo", Token::Required,
       [](Call& call) {
         return Answer::ok({{"userInfo", profileOf(call, call.userId())}});
       }},
      {"PUT", "/account/v1/userinfo", Token::Required, updateProfile},
      {"POST", "/account/v1/users/avatars", Token::Required,
       [](Call& call) {
         auto part = call.parts().find("avatar");
         if (part == call.parts().end()) throw ServiceError::badInput("avatar", "is missing");
         // Only stores the picture and answers its address. The profile changes when the client
         // sends that address as "avatar" to the userinfo route. No smaller picture is made here,
         // so both fields carry the same address.
         const std::string address = call.media().savePicture("avatar", part->second);
         return Answer::ok({{"avatar", address}, {"avatar_thumb", address}});
       }},
  };
}

}  // namespace sywservice
