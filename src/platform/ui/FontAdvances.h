#pragma once

#include <cstdint>

namespace platform {

// The advance of each character in the faces text is drawn with (Noto Sans CJK SC, regular and
// bold), from a table written from the font files by scripts/font-advances: text is measured as
// it is drawn, and a program that measures text without drawing loads no font library. A
// character the face lacks takes the missing-glyph box's advance, as the drawing does.
class FontAdvances {
 public:
  // In ems.
  static double advance(char32_t codePoint, bool bold);
  // The font revision (the 'head' table's, 16.16 fixed point) the table was written from; the
  // renderer compares it with the installed file's.
  static std::int32_t revision(bool bold);
};

}  // namespace platform
