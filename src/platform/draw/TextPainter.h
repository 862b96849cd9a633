#pragma once

#include <cairo.h>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextStyle.h"

namespace platform {

// Draws text exactly where the text model lays it: each character at the advance TextMetrics
// gave it (the face's own), lines at their tops, in the pinned font at the run's size,
// weight and colour. A line wider than the box, or the last line of text that did not all fit, ends
// (or starts, or breaks in the middle) with "…" as the line-break mode says. Only what falls inside
// the current clip is drawn, so a text of any length costs what is shown.
class TextPainter {
 public:
  struct Style {
    Font font;
    Color color;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  };
  // `layout` was made from `attributed` when given (its runs' fonts and colours override the
  // style's), else from plain text in the style's font. Lines are placed from box's top.
  static void draw(cairo_t* cr, const TextMetrics::Layout& layout,
                   const AttributedString* attributed, const Style& style, const Rect& box);
  // One line of plain text from `at` (its top left), as a recorded draw step does.
  static void drawLine(cairo_t* cr, const std::string& text, Point at, const Font& font,
                       const Color& color);
};

}  // namespace platform
