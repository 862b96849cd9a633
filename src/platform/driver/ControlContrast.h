#pragma once

#include <string>
#include <vector>

namespace platform {

// Whether each control on screen can be told from what lies under it, as a person looks: the
// screen is drawn with the control and without it, and the control's frame compared pixel by
// pixel. A control is seen when enough of its pixels stand out from what they cover; one drawn
// in its background's colour (a white title on a white picture, a white icon on a light bar)
// is not. A control with a fill, a border or a background picture of its own, or with both a
// title and an icon, is also drawn without its title (or text) and without its icon, and each
// must stand out from what lies right under it: a title in its fill's colour, or in the page's
// colour inside a bordered button, cannot be read however well the fill, the border or a dark
// icon beside it stands out.
class ControlContrast {
 public:
  // A pixel stands out from what lies under it at this contrast ratio of their luminances
  // (WCAG's ratio, from 1 for the same light to 21 for black on white): 3 is the least for a
  // control's ink a person must read. Colours alike in light (grey #666666 on brown #5C4330,
  // 1.6) cannot be told apart by many people, however different they look side by side.
  static constexpr double kLeastContrast = 3;
  // A control is seen when at least this many of its pixels (at the display's scale) stand out:
  // a 2 × 2 point dot.
  static constexpr int kSeenPixels = 16;
  // A pixel whose light the control changes this much or more is drawn by the control, seen or
  // not.
  static constexpr double kInkContrast = 1.05;
  // A control that shows only a title or an image is seen when each half (upper, lower, left,
  // right) of what it draws has at least this many pixels standing out.
  static constexpr int kSeenInHalf = 4;

  // The controls a finger can reach on the shown screen (topmost at their centre, enabled,
  // shown) that show something (a title, an image, a background or a border) and cannot be
  // seen, each described by its class, name, title or image and how many pixels stood out (or
  // which half of a title or an image could not be seen).
  static std::vector<std::string> unseenControls();
};

}  // namespace platform
