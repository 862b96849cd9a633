#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutAnchor.h"

namespace platform {

// A rectangle of a view that constraints can refer to without a view of its own, such as the
// part of a screen under the status and navigation bars (the top layout guide).
class LayoutGuide : public std::enable_shared_from_this<LayoutGuide> {
 public:
  LayoutGuide(const std::shared_ptr<View>& owningView, std::function<Rect()> frameInOwner);

  std::shared_ptr<View> owningView() const { return owner_.lock(); }
  // In the owning view's coordinates.
  Rect frame() const { return frame_ ? frame_() : Rect{}; }
  double length() const { return frame().height(); }

  LayoutAnchor anchor(LayoutAttribute attribute);
  LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
  LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
  LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::Height); }
  LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
  LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }

 private:
  std::weak_ptr<View> owner_;
  std::function<Rect()> frame_;
};

}  // namespace platform
