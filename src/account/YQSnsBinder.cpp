/*
 * Turns an outside account into one service request, and the answer into either a sign-in or a
 * text on the overlay. The account is first reduced to a type and an identifier through
 * YQSnsPlatform; a failure there ends the call before any overlay or request exists. The answer
 * then runs the YQSignInSuccess row picked by newAccount, or its failure text replaces the
 * overlay's.
 */
#include "account/YQSnsBinder.h"

#include "account/YQSignInSuccess.h"
#include "account/YQSnsPlatform.h"
#include "foundation/YQTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "service/YQUserApi.h"

using nlohmann::json;

namespace {
constexpr double kOverlayTime = 1.5;
}

// Defined here, as is the destructor, because the unique_ptr in api_ needs the complete YQUserApi
// to delete it.
YQSnsBinder::YQSnsBinder() = default;
YQSnsBinder::~YQSnsBinder() = default;

void YQSnsBinder::bind(const std::optional<platform::SnsAccount>& account, const Request& request) {
  const auto identity = account ? YQSnsPlatform::identify(*account) : std::nullopt;
  if (!identity) {
    YQTool::showMessage("绑定失败");
    return;
  }
  auto window = platform::Application::shared().keyWindow();
  std::shared_ptr<platform::ProgressHUD> hud;
  if (window) {
    hud = platform::ProgressHUD::showAdded(window, true);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setOffset({0, -100});
    hud->label()->setText("绑定中...");
  }
  if (!api_) api_ = std::make_unique<YQUserApi>();
  // An empty name becomes nullopt, so "" and a missing name reach bindSnsId alike.
  const std::optional<std::string> userName =
      YQTool::isEmptyString(request.userName) ? std::nullopt : request.userName;
  const auto& variant = request.newAccount ? YQSignInSuccess::outsideNewAccount()
                                           : YQSignInSuccess::outsideBindExisting();
  api_->bindSnsId(identity->identifier, identity->type, request.bindType, request.accountType,
                  request.account.value_or(""), request.password.value_or(""), userName,
                  account->iconURL,
                  [hud, variant, failureText = request.failureText](
                      const json& reply, const std::optional<std::string>& message) {
                    std::optional<std::string> shown;
                    // A message or a null reply counts as failure before the reply is looked at. A
                    // reply such as {"user_id": 7, "token": ""} gets past this test, is not
                    // accepted, and ends in failureText.
                    if (message || reply.is_null()) {
                      shown = message.value_or("额，服务器忙~~");
                    } else if (YQSignInSuccess::isAccepted(reply)) {
                      YQSignInSuccess::run(variant, reply);
                    } else {
                      shown = failureText;
                    }
                    if (!hud) return;
                    if (shown) {
                      hud->setMode(platform::ProgressHUDMode::Text);
                      hud->label()->setText(*shown);
                    }
                    hud->hideAnimated(true, kOverlayTime);
                  });
}
