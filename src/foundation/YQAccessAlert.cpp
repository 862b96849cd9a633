/*
 * Builds a two-button alert and returns it for the caller to present, one button running the
 * caller's callback and the other opening the settings.
 */
#include "foundation/YQAccessAlert.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

std::shared_ptr<platform::AlertController> YQAccessAlert::make(const std::string& message,
                                                               std::function<void()> cancelled) {
  auto alert = platform::AlertController::make(message, std::nullopt);
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [cancelled](platform::AlertAction&) {
                                                 // The callback is empty by default, and calling an
                                                 // empty std::function throws.
                                                 if (cancelled) cancelled();
                                               }));
  alert->addAction(platform::AlertAction::make(
      "设置", platform::AlertActionStyle::Default,
      [](platform::AlertAction&) { platform::Application::shared().openSettings(); }));
  return alert;
}
