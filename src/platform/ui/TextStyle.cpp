/*
 * Lays one set of text attributes over another, and turns alignments and strings into text for
 * dumps.
 */
#include "platform/ui/TextStyle.h"

namespace platform {

TextAttributes TextAttributes::merged(const TextAttributes& other) const {
  TextAttributes m = *this;
  if (other.font) m.font = other.font;
  if (other.foregroundColor) m.foregroundColor = other.foregroundColor;
  if (other.backgroundColor) m.backgroundColor = other.backgroundColor;
  // A paragraph style is replaced whole, not field by field: an overlay that sets just the
  // alignment also brings its own spacings of 0.
  if (other.paragraphStyle) m.paragraphStyle = other.paragraphStyle;
  if (other.kern) m.kern = other.kern;
  if (other.link) m.link = other.link;
  if (other.shadow) m.shadow = other.shadow;
  // The flag has no unset state, so the two are OR-ed: an overlay can add underlining but cannot
  // remove it.
  m.underline = m.underline || other.underline;
  return m;
}

std::string describe(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Natural:
      return "natural";
    case TextAlignment::Left:
      return "left";
    case TextAlignment::Center:
      return "center";
    case TextAlignment::Right:
      return "right";
    case TextAlignment::Justified:
      return "justified";
  }
  return "natural";
}

std::string quotedText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace platform
