/*
 * Ties a rectangle computed by a callback to a weakly held view.
 */
#include "platform/ui/LayoutGuide.h"

#include "platform/ui/View.h"

namespace platform {

LayoutGuide::LayoutGuide(const std::shared_ptr<View>& owningView, std::function<Rect()> frame)
    : owner_(owningView), frame_(std::move(frame)) {}

LayoutAnchor LayoutGuide::anchor(LayoutAttribute attribute) {
  LayoutAnchor a;
  // Empty unless a shared_ptr owns the guide.
  a.guide = weak_from_this();
  a.attribute = attribute;
  return a;
}

}  // namespace platform
