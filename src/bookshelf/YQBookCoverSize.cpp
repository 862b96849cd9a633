/*
 * Scales a picture's size into a box, taking the full box width for wide pictures and the full
 * height for tall ones unless the other side overflows. Screen width is read on each call.
 */
#include "bookshelf/YQBookCoverSize.h"

#include "platform/ui/Display.h"

bool YQBookCoverSize::isNarrowScreen() { return platform::Display::main().size().width < 375; }

platform::Size YQBookCoverSize::box() {
  return isNarrowScreen() ? platform::Size{67, 80} : platform::Size{88, 115};
}

double YQBookCoverSize::unknownWidth() { return isNarrowScreen() ? 77 : 90; }

// In a box of 88 × 115, 200 × 100 gives 88 × 44, while 100 × 110 would be about 104.5 wide at full
// height and so becomes 88 × 96.8.
platform::Size YQBookCoverSize::fit(YQTool::Size picture, platform::Size box) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const double aspect = picture.width / picture.height;
  if (picture.width >= picture.height) {
    const double height = box.width / aspect;
    if (height <= box.height) return {box.width, height};
    return {box.height * aspect, box.height};
  }
  const double width = aspect * box.height;
  if (width <= box.width) return {width, box.height};
  return {box.width, box.width / aspect};
}
