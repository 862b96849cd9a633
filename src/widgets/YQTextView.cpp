/*
 * Draws a form's text box and its placeholder in two steps. A setter marks the view and asks for
 * layout; layoutSubviews then calls displayIfNeeded, which runs drawRect when the view is marked
 * or its size has changed. drawRect paints nothing: it records in drawnPlaceholder_ what to show,
 * and draw paints that record later, in the platform's own step. shownTexts and describe read the
 * same record, so they report the last drawing, not the latest setting.
 */
#include "widgets/YQTextView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"
#include "widgets/YQTextLines.h"

using platform::Color;
using platform::EdgeInsets;

namespace {
// The placeholder sits this far inside the drawn rectangle, left and right, top and bottom.
constexpr double kPlaceholderSideInset = 12;
constexpr double kPlaceholderEndInset = 5;
// The phone's placeholder grey, where no colour is set.
const Color kPlaceholderGrey = Color::rgb(199, 199, 205);
}  // namespace

YQTextView::YQTextView() { configureTextView(); }

YQTextView::YQTextView(const platform::Rect& frame) {
  setFrame(frame);
  configureTextView();
}

// Both constructors end here. Calls made during construction reach this class's own overrides, not
// those of a subclass.
void YQTextView::configureTextView() {
  setTranslatesFrameIntoConstraints(false);
  setBackgroundColor(Color::white());
  layer().setBorderWidth(0.5);
  layer().setBorderColor(Color::rgba(0.78, 0.78, 0.80, 1));
  layer().setCornerRadius(6);
  setScrollIndicatorInsets({6, 0, 6, 0});
  setTextContainerInset({4, 8, 4, 2});
  setContentInset({1, 0, 1, 0});
  setScrollEnabled(true);
  setScrollsToTop(false);
  setUserInteractionEnabled(true);
  setFont(platform::Font::system(15));
  setTextColor(Color::black());
  setTextAlignment(platform::TextAlignment::Natural);
  setContentMode(platform::ContentMode::Redraw);
  setText("");
  setPlaceholder(std::nullopt);
  setPlaceholderColor(Color::lightGray());
}

// An equal value returns early, so owners may set the placeholder on each edit without causing a
// redraw.
void YQTextView::setPlaceholder(std::optional<std::string> placeholder) {
  if (placeholder == placeholder_) return;
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void YQTextView::setPlaceholderColor(std::optional<Color> color) {
  if (color == placeholderColor_) return;
  placeholderColor_ = color;
  setNeedsDisplay();
}

platform::TextAttributes YQTextView::placeholderTextAttributes() const {
  platform::ParagraphStyle paragraph;
  paragraph.lineBreakMode = platform::LineBreakMode::CharWrap;
  paragraph.alignment = textAlignment();
  platform::TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = placeholderColor_;
  attributes.paragraphStyle = paragraph;
  return attributes;
}

void YQTextView::setText(std::string text) {
  TextView::setText(std::move(text));
  setNeedsDisplay();
}

void YQTextView::setAttributedText(std::optional<platform::AttributedString> text) {
  TextView::setAttributedText(std::move(text));
  setNeedsDisplay();
}

void YQTextView::setFont(const platform::Font& font) {
  TextView::setFont(font);
  setNeedsDisplay();
}

void YQTextView::setTextAlignment(platform::TextAlignment alignment) {
  TextView::setTextAlignment(alignment);
  setNeedsDisplay();
}

// With the container insets of 4 above and below and a line height of 18, a content height of 62
// gives (62 - 8) / 18 = 3 lines.
int YQTextView::numberLinesOfText() const { return yq_numberOfTextLines(*this); }

// Only marks the view; several changes before the next layout lead to one drawing.
void YQTextView::setNeedsDisplay() {
  needsDisplay_ = true;
  setNeedsLayout();
}

void YQTextView::displayIfNeeded() {
  // A view that redraws on every change of size draws again once its size has changed.
  bool resized = contentMode() == platform::ContentMode::Redraw && bounds().size != drawnSize_;
  if (!needsDisplay_ && !resized) return;
  // Cleared before drawRect, so a request made while drawing survives until the next layout.
  needsDisplay_ = false;
  drawnSize_ = bounds().size;
  ++drawCount_;
  drawRect(bounds());
}

void YQTextView::layoutSubviews() {
  TextView::layoutSubviews();
  displayIfNeeded();
}

void YQTextView::drawRect(const platform::Rect& rect) {
  // What the view shows is drawn by the platform's own draw step, next.
  platform::View::setNeedsDisplay();
  // Dropped first, so a box that now has text, or no placeholder, keeps nothing from the drawing
  // before.
  drawnPlaceholder_.reset();
  if (!text().empty() || !placeholder_) return;
  // Bounds of 200 by 60 from the origin leave a rectangle of 176 by 50 at (12, 5).
  EdgeInsets inset{kPlaceholderEndInset, kPlaceholderSideInset, kPlaceholderEndInset,
                   kPlaceholderSideInset};
  drawnPlaceholder_ =
      PlaceholderDrawing{*placeholder_, rect.inset(inset), placeholderTextAttributes()};
}

void YQTextView::draw(platform::GraphicsContext& context, const platform::Rect&) {
  if (!drawnPlaceholder_) return;
  const auto& drawn = *drawnPlaceholder_;
  const platform::Font font = drawn.attributes.font.value_or(this->font());
  // The grey serves only when an owner has set the colour to nothing, as configureTextView sets
  // light grey.
  const Color color = drawn.attributes.foregroundColor.value_or(kPlaceholderGrey);
  const auto layout = platform::TextMetrics::layout(drawn.text, font, drawn.rect.width(), 0,
                                                    platform::LineBreakMode::CharWrap);
  for (const auto& line : layout.lines) {
    if (line.top + line.height > drawn.rect.height()) break;  // only whole lines show
    double x = drawn.rect.minX();
    // Other alignments, Natural among them, start at the left edge.
    if (textAlignment() == platform::TextAlignment::Center) {
      x += (drawn.rect.width() - line.width) / 2;
    } else if (textAlignment() == platform::TextAlignment::Right) {
      x += drawn.rect.width() - line.width;
    }
    context.drawText(line.text, {x, drawn.rect.minY() + line.top}, font, color);
  }
}

std::vector<std::string> YQTextView::shownTexts() const {
  auto texts = TextView::shownTexts();
  if (drawnPlaceholder_) texts.push_back(drawnPlaceholder_->text);
  return texts;
}

void YQTextView::describe(std::vector<std::string>& facts) const {
  if (drawnPlaceholder_)
    facts.push_back("placeholder=" + platform::quotedText(drawnPlaceholder_->text));
  TextView::describe(facts);
}
