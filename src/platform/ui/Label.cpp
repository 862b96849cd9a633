#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {
Size ceilSize(Size s) { return {std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)}; }

}  // namespace

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributedText_.reset();
  invalidateIntrinsicContentSize();
  textDidChange();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  text_ = text ? text->string() : "";
  attributedText_ = std::move(text);
  invalidateIntrinsicContentSize();
  textDidChange();
}

void Label::setFont(const Font& font) {
  font_ = font;
  invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines) {
  lines_ = lines;
  invalidateIntrinsicContentSize();
}

void Label::setPreferredMaxLayoutWidth(double width) {
  preferredMaxWidth_ = width;
  invalidateIntrinsicContentSize();
}

TextMetrics::Layout Label::textLayout(double width) const {
  if (attributedText_) return TextMetrics::layout(*attributedText_, font_, width, lines_);
  return TextMetrics::layout(text_, font_, width, lines_);
}

Size Label::intrinsicContentSize() const {
  double width = preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0;
  if (lines_ != 1 && width <= 0) width = bounds().size.width;
  return intrinsicContentSizeForWidth(width);
}

bool Label::hasHeightForWidth() const { return lines_ != 1 && preferredMaxWidth_ <= 0; }

Size Label::intrinsicContentSizeForWidth(double width) const {
  if (lines_ == 1) width = 0;
  return ceilSize(textLayout(width).size);
}

Size Label::sizeThatFits(Size size) const { return ceilSize(textLayout(size.width).size); }

std::vector<std::string> Label::shownTexts() const {
  if (text_.empty()) return {};
  return {text_};
}

void Label::describe(std::vector<std::string>& facts) const {
  if (!text_.empty()) facts.push_back(quotedText(text_));
  View::describe(facts);
  facts.push_back("font=" + font_.describe());
  if (textColor_ != Color::black()) facts.push_back("color=" + textColor_.hex());
  if (alignment_ != TextAlignment::Natural)
    facts.push_back("align=" + platform::describe(alignment_));
  if (lines_ != 1) facts.push_back("lines=" + std::to_string(lines_));
  if (!text_.empty() && bounds().size.width > 0) {
    // What shows in the label's width: wrapped onto several lines, cut short.
    auto shown = textLayout(bounds().size.width);
    if (shown.lines.size() > 1) facts.push_back("wrapped=" + std::to_string(shown.lines.size()));
    if (shown.truncated) facts.push_back("truncated");
  }
  if (attributedText_ && attributedText_->runs().size() > 1) {
    facts.push_back("runs=" + std::to_string(attributedText_->runs().size()));
  }
  if (highlighted_) facts.push_back("highlighted");
}

}  // namespace platform
