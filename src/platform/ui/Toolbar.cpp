/*
 * Turns a list of bar items into subviews and places them from left to right. setItems rebuilds
 * the subviews and requests a layout; layoutSubviews then adds up the fixed widths and shares the
 * rest among the flexible spaces.
 */
#include "platform/ui/Toolbar.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Display.h"

namespace platform {

namespace {
constexpr double kMargin = 8;
}

Toolbar::Toolbar() : Toolbar(Rect{0, 0, Display::main().size().width, kHeight}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
  ScreenChanges::mark();
  // A copy, since removing a view changes the list being walked. Subviews added by other code go
  // too.
  auto subs = subviews();
  for (auto& sub : subs) sub->removeFromSuperview();
  items_ = std::move(items);
  for (auto& item : items_) {
    if (auto v = item->barView()) addSubview(v);
  }
  setNeedsLayout();
}

void Toolbar::layoutSubviews() {
  double width = bounds().size.width, height = bounds().size.height;
  double fixed = 0;
  int flexible = 0;
  for (auto& item : items_) {
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
      ++flexible;
    } else if (auto v = item->barView()) {
      fixed += v->bounds().size.width;
    } else {
      fixed += item->width();
    }
  }
  // At width 320 with 104 of fixed items, 320 - 16 - 104 = 200 is spare, so two flexible spaces
  // get 100 each. Items too wide for the bar leave 0.
  double spare = std::max(0.0, width - 2 * kMargin - fixed);
  double flex = flexible > 0 ? spare / flexible : 0;
  double x = kMargin;
  for (auto& item : items_) {
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
      x += flex;
    } else if (auto v = item->barView()) {
      Size s = v->bounds().size;
      v->setFrame({x, (height - s.height) / 2, s.width, s.height});
      x += s.width;
    } else {
      x += item->width();
    }
  }
}

}  // namespace platform
