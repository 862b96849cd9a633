#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace platform {

// Text on one line or many. Sizes come from TextMetrics, rounded up to whole points.
class Label : public View {
 public:
  // The widest a one-line label is measured: no screen shows more of one line, and measuring
  // stops there however long the text (a text of megabytes on one line).
  static constexpr double kWidestLine = 65'536;

  Label() { setUserInteractionEnabled(false); }
  explicit Label(std::string text) : Label() { setText(std::move(text)); }

  const std::string& text() const { return text_; }
  // Plain text in the label's font and colour (drops attributed text).
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    ScreenChanges::mark();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    ScreenChanges::mark();
  }
  int numberOfLines() const { return lines_; }  // 0: as many as it takes
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    ScreenChanges::mark();
  }
  double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
  void setPreferredMaxLayoutWidth(double width);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    ScreenChanges::mark();
  }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    ScreenChanges::mark();
  }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) {
    enabled_ = enabled;
    ScreenChanges::mark();
  }

  // The text laid into lines for a width (0 or less: no limit), within numberOfLines.
  TextMetrics::Layout textLayout(double width) const;
  // What textLayout(width) gives, without its lines (none is made): the exact size, the number
  // of lines and whether the text was cut.
  using Measure = TextMetrics::Measure;
  // Kept per width while the text, its attributes, the font and the number of lines stay as
  // they are: layout passes, sizing and the dump ask again and again, and a long text costs its
  // length each time it is laid out.
  Measure measure(double width) const;
  // The text laid at a width down to at most `lines` lines (0: no limit), as a picture shows
  // it; the last one asked is kept, under the same rule as measure().
  const TextMetrics::Layout& shownLayout(double width, int lines) const;

  Size intrinsicContentSize() const override;
  bool hasHeightForWidth() const override;
  Size intrinsicContentSizeForWidth(double width) const override;
  Size sizeThatFits(Size size) const override;
  std::vector<std::string> shownTexts() const override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  // After the text or attributed text was set.
  virtual void textDidChange() {}

 private:
  void forgetLayouts();

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  double preferredMaxWidth_ = 0;
  bool adjustsFontSize_ = false;
  bool highlighted_ = false;
  bool enabled_ = true;
  struct MeasuredWidth {
    double width;
    Measure measure;
  };
  mutable std::vector<MeasuredWidth> measuredWidths_;  // the latest last
  struct ShownLayout {
    double width;
    int lines;
    TextMetrics::Layout layout;
  };
  mutable std::optional<ShownLayout> shownLayout_;
};

}  // namespace platform
