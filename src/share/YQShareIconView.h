#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// One share target or action: its icon as a button, its caption under it.
class YQShareIconView : public platform::View {
 public:
  YQShareIconView();

  const std::shared_ptr<platform::Button>& iconButton() const { return iconButton_; }
  const std::shared_ptr<platform::Label>& iconLabel() const { return iconLabel_; }
  void updateConstraints() override;

 private:
  bool constraintsMade_ = false;
  std::shared_ptr<platform::Button> iconButton_;
  std::shared_ptr<platform::Label> iconLabel_;
};
