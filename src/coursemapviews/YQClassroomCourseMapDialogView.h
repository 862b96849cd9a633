#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Window;
}

// What the course map's cards share: each `show` makes the card's own window with the dim
// layer, places the card and runs the shrink-and-spring appearance; `dismiss` fades the card
// and tears the window down. A shown card lives through its window, so callers drop it.
class YQClassroomCourseMapDialogView : public platform::View {
 public:
  static constexpr const char* kScaleSmallKey = "layerScaleSmallAnimation";
  static constexpr const char* kScaleSpringKey = "layerScaleSpringAnimation";
  static constexpr double kSpringDelay = 0.1;
  static constexpr double kFadeDuration = 0.3;

  YQClassroomCourseMapDialogView();

  std::function<void()> buttonAction;

  void show();
  void dismiss();
  void scaleToSmall();
  void scaleAnimation();

  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  // The dim layer: while shown, the view the card lies on.
  std::shared_ptr<platform::View> backgroundView();

 protected:
  // The card's frame for a screen of this size.
  virtual platform::Rect cardFrame(platform::Size screen) = 0;
  // Whether a tap anywhere in the window dismisses the card.
  virtual bool dismissesOnTap() const { return true; }

 private:
  std::weak_ptr<platform::Window> window_;
  // Held until the window's tree holds it: the card lies on it, so holding it longer would
  // keep both alive when the window goes without a dismissal.
  std::shared_ptr<platform::View> backgroundView_;
};
