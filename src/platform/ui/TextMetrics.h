#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyle.h"

namespace platform {

// The one deterministic text model of the platform, measured as the renderer draws: each
// character is as wide as the face it is drawn with makes it (FontAdvances: the regular face,
// or the bold one for semibold and heavier fonts), at the font's size;
// control characters take no room; a kern adds its value after each character.
// A line is 1.2 × the font size high (the tallest font of the line for attributed text).
// Text wraps at spaces and around wide characters (by character with CharWrap, or when a
// word does not fit); "\n" starts a new paragraph. Spaces at a wrap are not counted.
// Text sizes are exact; the intrinsic sizes of views round them up to whole points.
class TextMetrics {
 public:
  struct Line {
    std::string text;
    double width = 0;
    double height = 0;
    double top = 0;                // from the top of the text
    std::size_t location = 0;      // UTF-16 offset of its first character in the whole text
    std::vector<double> advances;  // the width of each of its characters (code points)
  };
  struct Layout {
    std::vector<Line> lines;
    Size size;
    bool truncated = false;  // more lines than allowed, or a line cut short
  };
  // What a layout gives without its lines: its exact size, the number of lines and whether the
  // text was cut.
  struct Measure {
    Size size;
    std::size_t lines = 0;
    bool truncated = false;
  };

  // Widths are sums of advances, so a text measured at exactly a width may come out a rounding
  // error above it: it still fits, and sizes round up past this much alone.
  static constexpr double kRoundingSlack = 1e-9;

  static double lineHeight(const Font& font);
  static double characterWidth(char32_t codePoint, const Font& font);
  // Width of the text on one line.
  static double width(const std::string& text, const Font& font);

  // Lays the text into lines at most `maxWidth` wide (0 or less: no limit) and at most
  // `maxLines` lines (0: no limit).
  static Layout layout(const std::string& text, const Font& font, double maxWidth, int maxLines = 0,
                       LineBreakMode mode = LineBreakMode::WordWrap, double lineSpacing = 0);
  // Attributed text: runs without a font use `defaultFont`; the paragraph style of the text's
  // first character gives the line spacing, paragraph spacing and line-height limits.
  static Layout layout(const AttributedString& text, const Font& defaultFont, double maxWidth,
                       int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap);

  // What layout() gives with the same arguments, without making its lines: the text is read once
  // and only the glyphs of the line at hand are kept, so a long text costs its length in time
  // alone.
  static Measure measure(const std::string& text, const Font& font, double maxWidth,
                         int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap,
                         double lineSpacing = 0);
  static Measure measure(const AttributedString& text, const Font& defaultFont, double maxWidth,
                         int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap);
  // The lines layout() has made in this process (measure() makes none): what sizing and drawing
  // a text cost, for tests.
  static std::uint64_t linesLaidOut();

  static Size boundingSize(const std::string& text, const Font& font, double maxWidth,
                           int maxLines = 0) {
    return measure(text, font, maxWidth, maxLines).size;
  }
  static Size boundingSize(const AttributedString& text, const Font& defaultFont, double maxWidth,
                           int maxLines = 0) {
    return measure(text, defaultFont, maxWidth, maxLines).size;
  }
};

}  // namespace platform
