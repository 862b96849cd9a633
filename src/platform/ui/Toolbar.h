#pragma once

#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace platform {

// A bar of items laid out left to right; flexible spaces share what is left over.
class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;
  Toolbar();
  explicit Toolbar(const Rect& frame);

  const std::vector<BarButtonItemPtr>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color) {
    barTint_ = color;
    ScreenChanges::mark();
  }

  void layoutSubviews() override;

 private:
  std::vector<BarButtonItemPtr> items_;
  std::optional<Color> barTint_;
};

}  // namespace platform
