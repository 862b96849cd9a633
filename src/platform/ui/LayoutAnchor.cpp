/*
 * Gives layout attributes their printable names and their axis.
 */
#include "platform/ui/LayoutAnchor.h"

namespace platform {

std::string describe(LayoutAttribute attribute) {
  // Indexed by the enum's value, so the order must match LayoutAttribute's; a new attribute needs
  // a name here, and a case in axisOf() if vertical.
  static const char* const kNames[] = {"left",     "right", "top",    "bottom",  "leading",
                                       "trailing", "width", "height", "centerX", "centerY"};
  return kNames[static_cast<int>(attribute)];
}

LayoutAxis axisOf(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
      return LayoutAxis::Vertical;
    default:
      return LayoutAxis::Horizontal;
  }
}

}  // namespace platform
