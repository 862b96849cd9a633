#include "platform/ui/Label.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/QuotedText.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {
Size ceilSize(Size s) {
  return {std::ceil(s.width - TextMetrics::kRoundingSlack),
          std::ceil(s.height - TextMetrics::kRoundingSlack)};
}

// The sizes of the texts measured last: labels are measured again and again for one text and
// width (every layout pass, every cell's sizing), and a long text costs time in proportion to
// its length each time. Keyed by all that decides the size, so nothing has to be forgotten when
// a label changes. Each entry keeps a copy of its text, so the texts kept are bounded in bytes
// as well as in number, and a text too long to keep is measured each time.
struct MeasuredSize {
  std::string text;
  Font font;
  double width;
  int lines;
  Size size;
};
constexpr std::size_t kMeasuredSizes = 64;
constexpr std::size_t kMeasuredTextBytes = 4 << 20;
constexpr std::size_t kLongestMeasuredText = kMeasuredTextBytes / 4;
std::mutex measuredMutex;
std::deque<MeasuredSize> measuredSizes;  // the latest first
std::size_t measuredTextBytes = 0;       // of the texts in measuredSizes

std::optional<Size> rememberedSize(const std::string& text, const Font& font, double width,
                                   int lines) {
  std::lock_guard lock(measuredMutex);
  for (const auto& measured : measuredSizes) {
    if (measured.width == width && measured.lines == lines && measured.font == font &&
        measured.text == text)
      return measured.size;
  }
  return std::nullopt;
}

void rememberSize(const std::string& text, const Font& font, double width, int lines, Size size) {
  if (text.size() > kLongestMeasuredText) return;
  std::lock_guard lock(measuredMutex);
  measuredSizes.push_front({text, font, width, lines, size});
  measuredTextBytes += text.size();
  while (measuredSizes.size() > kMeasuredSizes || measuredTextBytes > kMeasuredTextBytes) {
    measuredTextBytes -= measuredSizes.back().text.size();
    measuredSizes.pop_back();
  }
}

// The label's text laid out for a width, rounded up to whole points.
Size measuredSize(const Label& label, double width) {
  // One line without a width would be read to its end: it stops where no screen shows more.
  if (label.numberOfLines() == 1 && (width <= 0 || width > Label::kWidestLine))
    width = Label::kWidestLine;
  if (width < 0) width = 0;  // no limit, as 0
  if (label.attributedText()) return ceilSize(label.measure(width).size);
  const auto& text = label.text();
  if (auto size = rememberedSize(text, label.font(), width, label.numberOfLines())) return *size;
  auto size = ceilSize(label.measure(width).size);
  rememberSize(text, label.font(), width, label.numberOfLines(), size);
  return size;
}

// Widths a label keeps the measure of: the few a layout pass and the dump ask for.
constexpr std::size_t kMeasuredWidths = 4;

}  // namespace

void Label::setText(std::string text) {
  ScreenChanges::mark();
  // The same text again (a cell filled anew) keeps what was laid out.
  if (attributedText_ || text != text_) forgetLayouts();
  text_ = std::move(text);
  attributedText_.reset();
  invalidateIntrinsicContentSize();
  textDidChange();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  ScreenChanges::mark();
  if (text != attributedText_) forgetLayouts();
  text_ = text ? text->string() : "";
  attributedText_ = std::move(text);
  invalidateIntrinsicContentSize();
  textDidChange();
}

void Label::setFont(const Font& font) {
  ScreenChanges::mark();
  if (font != font_) forgetLayouts();
  font_ = font;
  invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines) {
  ScreenChanges::mark();
  if (lines != lines_) forgetLayouts();
  lines_ = lines;
  invalidateIntrinsicContentSize();
}

void Label::setPreferredMaxLayoutWidth(double width) {
  ScreenChanges::mark();
  preferredMaxWidth_ = width;
  invalidateIntrinsicContentSize();
}

TextMetrics::Layout Label::textLayout(double width) const {
  if (attributedText_) return TextMetrics::layout(*attributedText_, font_, width, lines_);
  return TextMetrics::layout(text_, font_, width, lines_);
}

Label::Measure Label::measure(double width) const {
  for (const auto& measured : measuredWidths_) {
    if (measured.width == width) return measured.measure;
  }
  const Measure measure = attributedText_
                              ? TextMetrics::measure(*attributedText_, font_, width, lines_)
                              : TextMetrics::measure(text_, font_, width, lines_);
  if (measuredWidths_.size() == kMeasuredWidths) measuredWidths_.erase(measuredWidths_.begin());
  measuredWidths_.push_back({width, measure});
  return measure;
}

const TextMetrics::Layout& Label::shownLayout(double width, int lines) const {
  if (!shownLayout_ || shownLayout_->width != width || shownLayout_->lines != lines) {
    shownLayout_ =
        ShownLayout{width, lines,
                    attributedText_ ? TextMetrics::layout(*attributedText_, font_, width, lines)
                                    : TextMetrics::layout(text_, font_, width, lines)};
  }
  return shownLayout_->layout;
}

void Label::forgetLayouts() {
  measuredWidths_.clear();
  shownLayout_.reset();
}

Size Label::intrinsicContentSize() const {
  double width = preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0;
  if (lines_ != 1 && width <= 0) width = bounds().size.width;
  return intrinsicContentSizeForWidth(width);
}

bool Label::hasHeightForWidth() const { return lines_ != 1 && preferredMaxWidth_ <= 0; }

Size Label::intrinsicContentSizeForWidth(double width) const {
  if (lines_ == 1) width = 0;
  return measuredSize(*this, width);
}

Size Label::sizeThatFits(Size size) const { return measuredSize(*this, size.width); }

std::vector<std::string> Label::shownTexts() const {
  if (text_.empty()) return {};
  return {text_};
}

void Label::describe(std::vector<std::string>& facts) const {
  if (!text_.empty()) facts.push_back(QuotedText::of(text_));
  View::describe(facts);
  facts.push_back("font=" + font_.describe());
  if (textColor_ != Color::black()) facts.push_back("color=" + textColor_.hex());
  if (alignment_ != TextAlignment::Natural)
    facts.push_back("align=" + platform::describe(alignment_));
  if (lines_ != 1) facts.push_back("lines=" + std::to_string(lines_));
  if (!text_.empty() && bounds().size.width > 0) {
    // What shows in the label's width: wrapped onto several lines, cut short.
    const auto shown = measure(bounds().size.width);
    if (shown.lines > 1) facts.push_back("wrapped=" + std::to_string(shown.lines));
    if (shown.truncated) facts.push_back("truncated");
  }
  if (attributedText_ && attributedText_->runs().size() > 1) {
    facts.push_back("runs=" + std::to_string(attributedText_->runs().size()));
  }
  if (highlighted_) facts.push_back("highlighted");
}

}  // namespace platform
