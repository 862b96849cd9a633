#pragma once

#include "platform/ui/Geometry.h"

namespace platform {

// The device's main screen. Its size is a setting (375 × 667 by default; tests also run at
// 320 × 568 and 414 × 736); the scale and the status-bar height follow from it.
class Display {
 public:
  static Display& main();

  Size size() const { return size_; }
  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  // 3 for the 414-point-wide phones and wider, else 2.
  double scale() const;
  // 44 on the tall phones (height 812 and more), else 20.
  double statusBarHeight() const;
  // Height of the home-indicator area at the bottom on the tall phones, else 0.
  double bottomInset() const;

  void setSize(Size size) { size_ = size; }
  void reset() { size_ = {375, 667}; }

 private:
  Size size_{375, 667};
};

}  // namespace platform
