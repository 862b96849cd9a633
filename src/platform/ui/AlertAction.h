/*
 * Pairs a button's title and style with the callback to run when it is chosen. Actions are handed
 * round as shared pointers, so the alert and the code that made the action see the same enabled
 * flag.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class AlertActionStyle { Default, Cancel, Destructive };

// One button of an alert or action sheet.
class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;

  AlertAction(std::string title, AlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
  static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style,
                                           Handler handler = nullptr) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
  }

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Does not check the enabled flag; AlertController::choose does that first. An action without a
  // handler does nothing here.
  void runHandler() {
    if (handler_) handler_(*this);
  }

 private:
  std::string title_;
  AlertActionStyle style_;
  Handler handler_;
  bool enabled_ = true;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

}  // namespace platform
