/*
 * Turns sign-in requests into service or social-client calls and reduces their replies to simple
 * results for the screens. An outside sign-in takes two steps: loginSns obtains an account from
 * the client, then validBindSnsAccount asks the service whether it is bound and, if so, completes
 * the sign-in through YQSignInSuccess. Reply fields are checked for presence and type before use,
 * so a null or malformed reply counts as a negative answer and does not throw.
 */
#include "account/YQLoginViewModel.h"

#include "account/YQSignInSuccess.h"
#include "account/YQSnsPlatform.h"
#include "foundation/YQTool.h"
#include "service/YQUserApi.h"

using nlohmann::json;

YQLoginViewModel::YQLoginViewModel() : api_(std::make_unique<YQUserApi>()) {}

// Defined here because YQUserApi is only forward-declared in the header, and the unique_ptr needs
// the complete type to delete it.
YQLoginViewModel::~YQLoginViewModel() = default;

void YQLoginViewModel::loginWithUserName(const Text& userName, const Text& password,
                                         std::function<void(json)> done) {
  // The name is tested first, so when both are empty only its message appears. done is then called
  // synchronously, before this method returns.
  if (YQTool::isEmptyString(userName)) {
    YQTool::showMessage("用户名不能为空");
    if (done) done(nullptr);
    return;
  }
  if (YQTool::isEmptyString(password)) {
    YQTool::showMessage("密码不能为空");
    if (done) done(nullptr);
    return;
  }
  api_->loginWithAccount(userName, password, [done = std::move(done)](json reply) {
    if (done) done(std::move(reply));
  });
}

void YQLoginViewModel::validMobileSource(const Text& mobile, std::function<void(bool)> done) {
  // With nobody to tell, no request is sent.
  if (!done) return;
  api_->validMobileSource(mobile, [done = std::move(done)](const json& reply) {
    // The string "1", the boolean true and 1.0 all fail the integer test and give false.
    const bool isSns = reply.is_object() && reply.contains("is_sns") &&
                       reply.at("is_sns").is_number_integer() &&
                       reply.at("is_sns").get<long long>() == 1;
    done(isSns);
  });
}

void YQLoginViewModel::loginWechatWithPresentingController(const void* presenter, SnsDone done) {
  loginSns(YQSnsPlatform::wechat().platformName, presenter, std::move(done));
}

void YQLoginViewModel::loginQQWithPresentingController(const void* presenter, SnsDone done) {
  loginSns(YQSnsPlatform::qq().platformName, presenter, std::move(done));
}

void YQLoginViewModel::loginWeiboWithPresentingController(const void* presenter, SnsDone done) {
  loginSns(YQSnsPlatform::weibo().platformName, presenter, std::move(done));
}

void YQLoginViewModel::loginSns(const std::string& platformName, const void* presenter,
                                SnsDone done) {
  auto& client = platform::SocialShareClient::shared();
  // The callback captures no this, so it still works if the view model is gone when the client
  // answers.
  client.login(platformName, presenter, [platformName, done = std::move(done)](int code) {
    if (code == platform::SocialShareClient::kCancelled) {
      if (done) done(std::nullopt);
      return;
    }
    // Only an account of the platform asked, holding the id the service knows it by, counts.
    auto account = code == platform::SocialShareClient::kSuccess
                       ? platform::SocialShareClient::shared().account(platformName)
                       : std::nullopt;
    if (!account || account->platformName != platformName || !YQSnsPlatform::identify(*account)) {
      YQTool::showMessage("登录失败");
      return;
    }
    if (done) done(std::move(account));
  });
}

void YQLoginViewModel::validBindSnsAccount(const std::optional<platform::SnsAccount>& account,
                                           std::function<void(bool, Text)> done) {
  if (!account) return;
  const auto identity = YQSnsPlatform::identify(*account);
  if (!identity) return;
  const std::string type = identity->type;
  api_->validBindSnsId(identity->identifier, type, [type, done = std::move(done)](json reply) {
    // Anything but the string "yes" counts as unbound, including a null reply.
    const bool binded = reply.is_object() && reply.contains("binded") &&
                        reply.at("binded").is_string() && reply.at("binded") == "yes";
    if (!binded) {
      if (done) done(false, std::nullopt);
      return;
    }
    // A known account whose reply lacks the token or the user id signs nobody in.
    if (!YQSignInSuccess::isAccepted(reply)) {
      YQTool::showMessage("登录失败");
      return;
    }
    YQSignInSuccess::Context context;
    context.outsideType = type;
    const auto userId = YQSignInSuccess::userId(reply);
    // done and userId are captured by reference, so rootSwap may be called only while this reply
    // handler is still running.
    context.rootSwap = [&] {
      if (done) done(true, userId);
    };
    YQSignInSuccess::run(YQSignInSuccess::outsideBound(), reply, context);
  });
}
