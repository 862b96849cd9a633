/*
 * Runs the two-stage code request and the check of a typed code, turning the answers into messages
 * and flags. A code request first has the service validate the number and asks for the SMS only on
 * a yes, with sendingCaptcha_ set across both stages. The callbacks of these requests hold a plain
 * this, so each request takes a hold with holdUntilAnswered, and its callback must end with
 * exactly one answered.
 */
#include "account/YQSMSViewModel.h"

#include "foundation/YQTool.h"
#include "platform/base/Text.h"
#include "service/YQApiReplies.h"
#include "service/YQUserApi.h"

using nlohmann::json;

std::shared_ptr<YQSMSViewModel> YQSMSViewModel::make() {
  return std::make_shared<YQSMSViewModel>();
}

YQSMSViewModel::YQSMSViewModel() : api_(std::make_unique<YQUserApi>()) {}

YQSMSViewModel::~YQSMSViewModel() = default;

YQSMSViewModel::Text YQSMSViewModel::stringType(int type) {
  static const char* const kTypes[] = {"login", "register", "find_password", "bind_mobile",
                                       "activate_account"};
  // Keeps the index inside the five-entry table: 1 gives "register", while -1 or 5 gives nothing
  // and no code is requested.
  if (type < 0 || type > 4) return std::nullopt;
  return std::string(kTypes[type]);
}

// Needs a model owned by a shared_ptr, as make returns; otherwise shared_from_this throws.
// pending_ then points at its own model, a cycle that answered breaks.
void YQSMSViewModel::holdUntilAnswered() {
  ++pendingCount_;
  pending_ = shared_from_this();
}

// The model may be destroyed when this returns, so callers must touch no member afterwards.
void YQSMSViewModel::answered() {
  if (--pendingCount_ > 0) return;
  pendingCount_ = 0;
  auto last = std::move(pending_);  // may end this model when the screen has gone
}

void YQSMSViewModel::validMobile(const Text& mobile, const Text& areaCode,
                                 std::function<void(bool)> done) {
  // Without a number done is not called at all, so a caller must not wait for it. This request
  // takes no hold on the model.
  if (!mobile || !done) return;
  api_->validMobile(mobile, areaCode, std::move(done));
}

void YQSMSViewModel::getCaptchaWithMobile(const Text& mobile, const Text& areaCode, int type) {
  if (sendingCaptcha_) return;
  if (!mobile) {
    YQTool::showMessage("请输入正确手机号");
    return;
  }
  sendingCaptcha_ = true;
  holdUntilAnswered();
  api_->validMobile(mobile, areaCode, [this, mobile, areaCode, type](bool valid) {
    if (!valid) {
      YQTool::showMessage("请输入正确手机号");
      sendingCaptcha_ = false;
      answered();
      return;
    }
    const auto purpose = stringType(type);
    if (!purpose) {
      sendingCaptcha_ = false;
      answered();
      return;
    }
    // Taken before the first hold is dropped, so the count cannot reach zero between the stages: 1
    // during the number check, 2 here, 1 after that check's answered, 0 once the SMS reply is in.
    holdUntilAnswered();
    api_->captchaWithMobile(mobile, areaCode, purpose, [this](bool sent, const json& answer) {
      // On failure the service's own message is preferred, but only as a non-empty string; the
      // type is tested first because get would throw on another type.
      if (sent) {
        YQTool::showMessage("验证码发送成功");
      } else if (answer.is_object() && answer.contains("message") &&
                 answer.at("message").is_string() &&
                 !YQTool::isEmptyString(answer.at("message").get<std::string>())) {
        YQTool::showMessage(answer.at("message").get<std::string>());
      } else {
        YQTool::showMessage("验证码发送失败");
      }
      // Cleared before the flag is told, so that its observers may ask again.
      sendingCaptcha_ = false;
      isCaptchaSended.set(sent);
      answered();
    });
    answered();
  });
}

void YQSMSViewModel::validCaptcha(const Text& captcha, const Text& areaCode, const Text& mobile,
                                  int type) {
  if (YQTool::isEmptyString(captcha)) {
    YQTool::showMessage("请输入验证码");
    return;
  }
  const auto purpose = stringType(type);
  // Ends silently: no message, no request, and isValidedCaptcha is not written.
  if (!mobile || !purpose) return;
  holdUntilAnswered();
  api_->validCaptcha(captcha, mobile, areaCode, purpose, [this](bool passed, const json& answer) {
    // An observer may close the screen at this point; the hold keeps the model valid for the lines
    // that follow.
    isValidedCaptcha.set(passed);
    if (!passed) {
      const bool exceeded = YQApiReplies::code(answer) == "VerifyTimesExceeded";
      YQTool::showMessage(exceeded ? "尝试次数过多，请稍后再试" : "验证码不正确");
    }
    answered();
  });
}
