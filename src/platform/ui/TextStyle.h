#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

enum class TextAlignment { Natural, Left, Center, Right, Justified };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
  double lineSpacing = 0;        // extra space between the lines of a paragraph
  double paragraphSpacing = 0;   // extra space after each paragraph
  double minimumLineHeight = 0;  // 0: no minimum
  double maximumLineHeight = 0;  // 0: no maximum
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  bool operator==(const ParagraphStyle&) const = default;
};

// A shadow drawn under text.
struct TextShadow {
  Size offset;
  double blurRadius = 0;
  std::optional<Color> color;
  bool operator==(const TextShadow&) const = default;
};

// The attributes of a run of text; unset ones fall back to the label's or field's own.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<double> kern;
  std::optional<std::string> link;
  std::optional<TextShadow> shadow;
  bool underline = false;

  // `other`'s set values over these.
  TextAttributes merged(const TextAttributes& other) const;
  bool operator==(const TextAttributes&) const = default;
};

std::string describe(TextAlignment alignment);
// The text in double quotes for dumps, with line breaks and quotes escaped.
std::string quotedText(const std::string& text);

}  // namespace platform
