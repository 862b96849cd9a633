/*
 * Binds a phone number to the user, or replaces the stored one, in two steps. The first step
 * checks that the number is free and asks for a code; the second sends number and code together.
 * The base class supplies the steps and calls in through mobileStepAction and finalAction. After a
 * successful bind the stored user is updated, a notification is posted, and the screen returns to
 * the root.
 */
#include "account/YQBindMobileViewController.h"

#include "account/YQSMSViewModel.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "records/YQUserModel.h"
#include "service/YQUserApi.h"

using nlohmann::json;

namespace {
std::string bindFailureMessage(const json& answer) {
  // The shape is tested before reading, because at() throws on a missing key and get() on a wrong
  // type. {"code": "InvalidSMSCode"} gets its own message, while {"code": 5} becomes an empty
  // string and falls to the general one.
  const auto code = answer.is_object() && answer.contains("code") && answer.at("code").is_string()
                        ? answer.at("code").get<std::string>()
                        : std::string();
  if (code == "MobileHasBinded") return "该手机号已绑定其他帐号";
  if (code == "InvalidSMSCode") return "验证码错误";
  if (code == "VerifyTimesExceeded") return "错误次数过多，请明天再试";
  return "绑定失败";
}

// clang-format off
YQAccountStepViewController::Settings settingsFor(const char* title, const char* prompt) {
  using Row = YQAccountStepViewController::Row;
  // Filled in by position, so the order must follow the fields of Settings. Only the first row's
  // title and prompt differ between binding and changing.
  return {YQBindMobileViewController::kPageName, 3,
          {{Row::Mobile, title, prompt, "获取验证码", false},
           {Row::Captcha, "输入验证码", "短信验证码已发送，请填写验证码", "完成", false}},
          true, false, YQAccountStepViewController::ButtonRule::Unchanged, 120, false,
          "密码为6-30位的数字、字母或下划线", ""};
}
// clang-format on
}  // namespace

// Built once and kept for the rest of the process, so the returned reference stays good.
const YQAccountStepViewController::Settings& YQBindMobileViewController::bindSettings() {
  static const Settings settings = settingsFor("绑定手机号", "请输入你的手机号");
  return settings;
}

const YQAccountStepViewController::Settings& YQBindMobileViewController::changeSettings() {
  static const Settings settings = settingsFor("修改手机号", "请输入新手机号");
  return settings;
}

bool YQBindMobileViewController::hasValidStoredMobile() {
  auto user = YQGlobalConfig::user();
  // No user, no number and a malformed number all give false, which selects the texts for a first
  // binding.
  return user && user->mobile_phone && YQTool::validMobile(*user->mobile_phone);
}

// The choice is made before the base exists, which works because the functions used are static. It
// is not made again for this instance.
YQBindMobileViewController::YQBindMobileViewController()
    : YQAccountStepViewController(hasValidStoredMobile() ? changeSettings() : bindSettings()) {}

YQBindMobileViewController::~YQBindMobileViewController() = default;

YQUserApi& YQBindMobileViewController::api() {
  if (!api_) api_ = std::make_unique<YQUserApi>();
  return *api_;
}

// The new instance chooses its settings again from the stored user. This class stores a new number
// only after a successful bind.
std::shared_ptr<YQAccountStepViewController> YQBindMobileViewController::makeStep() const {
  return std::make_shared<YQBindMobileViewController>();
}

void YQBindMobileViewController::mobileStepAction() { validExistsMobile(); }

void YQBindMobileViewController::finalAction() { bindMobile(); }

void YQBindMobileViewController::validExistsMobile() {
  // One check and code request at a time: a quick second tap sends nothing.
  if (checkingMobile_ || smsViewModel()->isSendingCaptcha()) return;
  const auto number = mobile.get();
  if (!number || !YQTool::validMobile(*number)) {
    YQTool::showMessage("请输入正确的手机号！");
    return;
  }
  auto weak = weakAs<YQBindMobileViewController>();
  // Set before the call, so the guard already holds while the answer is awaited.
  checkingMobile_ = true;
  api().validBindMobile(number, areaCode, [weak](const json& answer) {
    auto screen = weak.lock();
    if (!screen) return;
    // Cleared ahead of both outcomes, so a number that is taken can be corrected and tried again.
    // From here isSendingCaptcha guards the code request.
    screen->checkingMobile_ = false;
    // value() throws on anything but an object, hence the first test. A missing "binded" reads as
    // null, which is not "yes", so the code is sent.
    if (answer.is_object() && answer.value("binded", json()) == "yes") {
      YQTool::showMessage("该手机号已绑定！");
      return;
    }
    // Without an answer the code goes all the same; the bind answer has the last word.
    screen->smsViewModel()->getCaptchaWithMobile(screen->mobile.get(), screen->areaCode,
                                                 screen->settings().purpose);
  });
}

void YQBindMobileViewController::bindMobile() {
  auto weak = weakAs<YQBindMobileViewController>();
  // Captured by the handler too, so the number stored is the one that was sent, even if the field
  // changes meanwhile.
  const auto number = mobile.get();
  api().updateMobile(
      number, areaCode, inputCaptcha.get(), [weak, number](bool success, const json& answer) {
        // A refusal leaves the stored user untouched and the screen open.
        if (!success) {
          YQTool::showMessage(bindFailureMessage(answer));
          return;
        }
        // The stored user takes the number before anyone is told, so that
        // whoever shows it sees the new one.
        if (auto user = YQGlobalConfig::user(); user && number) {
          user->mobile_phone = *number;
          YQGlobalConfig::saveUser(user);
        }
        // Posted even if there was no stored user to update, and whether or not this screen still
        // exists.
        platform::NotificationCenter::defaultCenter().post(kUserInfoChangeNotification);
        // Leaving waits for the message's callback. The screen may be gone by then, so it is
        // looked up again through the weak pointer.
        YQTool::showMessage("绑定成功", [weak] {
          auto screen = weak.lock();
          auto nav = screen ? screen->navigationController() : nullptr;
          if (nav) nav->popToRootViewController(true);
        });
      });
}
