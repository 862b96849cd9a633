#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"

namespace platform {

class Button;
class Label;

enum class AlertControllerStyle { Alert, ActionSheet };

// An alert or action sheet: a title, a message (plain or attributed) and actions. Presented from
// a screen, it shows over everything; choosing an action dismisses it at once and then runs the
// action's handler.
class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> make(
      std::optional<std::string> title, std::optional<std::string> message,
      AlertControllerStyle style = AlertControllerStyle::Alert);
  explicit AlertController(AlertControllerStyle style = AlertControllerStyle::Alert);

  AlertControllerStyle preferredStyle() const { return style_; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message);
  const std::optional<AttributedString>& attributedMessage() const { return attributedMessage_; }
  void setAttributedMessage(std::optional<AttributedString> message);
  void setTitle(std::optional<std::string> title) override;

  void addAction(const AlertActionPtr& action);
  const std::vector<AlertActionPtr>& actions() const { return actions_; }
  AlertActionPtr actionTitled(const std::string& title) const;
  // What a tap on the action's button does: dismiss, then run the handler. False when the
  // action is not this alert's or is disabled.
  bool choose(const AlertActionPtr& action);
  // The button that shows an action.
  std::shared_ptr<Button> buttonFor(const AlertActionPtr& action) const;

  void loadView() override;
  void viewDidLayoutSubviews() override;

 private:
  void rebuild();

  AlertControllerStyle style_;
  std::optional<std::string> message_;
  std::optional<AttributedString> attributedMessage_;
  std::vector<AlertActionPtr> actions_;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace platform
