#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {
class View;
class Window;
}  // namespace platform

// The pop-ups' own windows: each `show` makes one at alert level, shown without becoming the
// key window, and the dismissal hides it. The application keeps a shown window, and the
// window's tree the pop-up, so a shown pop-up lives on after its caller dropped it; a pop-up
// refers to its window weakly, so that once hidden nothing holds either of them.
class YQPopupWindow {
 public:
  YQPopupWindow() = delete;

  static std::shared_ptr<platform::Window> make(const platform::Rect& frame);
  // The black veil at alpha 0.4 under a pop-up, as large as the screen.
  static std::shared_ptr<platform::View> makeDimView();
  // Takes `view` and `dim` out of `window` and hides it; `window` is reset.
  static void tearDown(std::weak_ptr<platform::Window>& window,
                       const std::shared_ptr<platform::View>& view,
                       const std::shared_ptr<platform::View>& dim);
};
