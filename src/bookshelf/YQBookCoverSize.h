#pragma once

#include "foundation/YQTool.h"
#include "platform/ui/Geometry.h"

// How big a book cover stands on the shelf and in a group: the largest size of the picture's
// proportions that fits into the cover box.
class YQBookCoverSize {
 public:
  YQBookCoverSize() = delete;

  // 88 × 115 on screens 375 pt wide or wider, 67 × 80 on narrower ones.
  static platform::Size box();
  // Nothing (the zero size) for a picture without a positive width and height.
  static platform::Size fit(YQTool::Size picture, platform::Size box);
  static platform::Size fit(YQTool::Size picture) { return fit(picture, box()); }
  // The width a cover of unknown size takes, at its image's proportions: 90 (77 when narrow).
  static double unknownWidth();
  static bool isNarrowScreen();
};
