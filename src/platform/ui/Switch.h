/*
 * Declares a control whose state is one flag and an optional tint. The flag changes silently
 * through setOn() and with a value-changed action through touchUp(); the frame set at construction
 * matches the intrinsic size.
 */
#pragma once

#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Control.h"

namespace platform {

// An on/off switch; a tap flips it and sends value-changed.
class Switch : public Control {
 public:
  Switch();
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  const std::optional<Color>& onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<Color> color) {
    onTint_ = color;
    ScreenChanges::mark();
  }

  void touchUp(bool inside) override;
  Size intrinsicContentSize() const override { return {51, 31}; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  bool on_ = false;
  std::optional<Color> onTint_;
};

}  // namespace platform
