#pragma once

#include "platform/ui/TextView.h"

// Read-only text laid flush with the view's edges: no insets, no padding, no scrolling.
class YQDisplayTextView : public platform::TextView {
 public:
  YQDisplayTextView();
  explicit YQDisplayTextView(const platform::Rect& frame);

  // Lines the content takes (at least 1), and the view's height.
  int numberLinesOfText() const;
  double calculateHeight() const { return frame().height(); }
};
