#pragma once

#include <cairo.h>

#include "platform/ui/View.h"

namespace platform {

// Draws what a view shows itself, inside its bounds and before its subviews: texts, pictures,
// the look of controls, and the operations its draw step recorded.
class ContentPainter {
 public:
  ContentPainter() = default;
  virtual ~ContentPainter() = default;
  ContentPainter(const ContentPainter&) = delete;
  ContentPainter& operator=(const ContentPainter&) = delete;

  // The view's content with its top left at the current origin.
  virtual void paint(cairo_t* cr, const View& view);
};

}  // namespace platform
