/*
 * Holds the text of a multi-line view, lets the user's edits through to it and measures it. Edits
 * by typing, deleting, replacing or composing meet in change(), which checks focus, asks the
 * delegate, alters the text and then reports back; setText and setAttributedText skip the
 * delegate. The plain text is the master copy, and the attributed text is kept beside it until an
 * edit makes it stale. Both measuring methods prefer the attributed text when there is one.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/QuotedText.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

TextView::TextView() = default;

void TextView::setText(std::string text) {
  ScreenChanges::mark();
  text_.setText(std::move(text));
  attributedText_.reset();
  invalidateIntrinsicContentSize();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  ScreenChanges::mark();
  // Must run before the next line, which moves `text` away. The plain copy keeps text() and the
  // editing methods working on the same characters.
  text_.setText(text ? text->string() : "");
  attributedText_ = std::move(text);
  invalidateIntrinsicContentSize();
}

void TextView::setFont(const Font& font) {
  ScreenChanges::mark();
  font_ = font;
  invalidateIntrinsicContentSize();
}

// Returns false, with the text untouched, when the view lacks focus or the delegate refuses. When
// composing, `range` serves just to inform the delegate; the text model places the marked text
// itself.
bool TextView::change(TextRange range, const std::string& replacement, bool composing) {
  if (!isFirstResponder()) return false;
  // A delegate callback may drop the last outside reference to this view; `keep` holds it alive
  // until the method returns.
  auto keep = shared_from_this();
  auto d = delegate();
  if (d && !d->textViewShouldChangeText(*this, range, replacement)) return false;
  if (composing) {
    text_.mark(replacement);
  } else {
    text_.replace(range, replacement);
  }
  // The attributes described the old characters, so the view goes back to plain text in its own
  // font.
  attributedText_.reset();
  invalidateIntrinsicContentSize();
  if (d) d->textViewDidChange(*this);
  return true;
}

bool TextView::insertText(const std::string& text) {
  return change(text_.insertionRange(), text, false);
}

bool TextView::replaceCharacters(TextRange range, const std::string& replacement) {
  return change(range, replacement, false);
}

bool TextView::deleteBackward() {
  // With nothing to delete the range is empty, and the delegate is not asked.
  auto range = text_.lastCharacterRange();
  return range && change(*range, "", false);
}

bool TextView::setMarkedText(const std::string& marked) {
  return change(text_.insertionRange(), marked, true);
}

void TextView::unmarkText() {
  if (!text_.marked()) return;
  text_.unmark();
  if (auto d = delegate()) d->textViewDidChange(*this);
}

bool TextView::shouldBecomeFirstResponder() {
  auto d = delegate();
  return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

bool TextView::shouldResignFirstResponder(bool force) {
  auto d = delegate();
  // The delegate is asked even when `force` is set; its refusal is then overruled.
  return !d || d->textViewShouldEndEditing(*this) || force;
}

void TextView::didResignFirstResponder() {
  // Composition ends before the delegate hears of it, and without the textViewDidChange that
  // unmarkText would send.
  text_.unmark();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

Size TextView::sizeThatFits(Size size) const {
  // A width of 0 or less means no limit. With side insets of 10 each, a width of 100 lays the text
  // in 80 and returns 100 again.
  double width = size.width > 0 ? size.width - inset_.left - inset_.right : 0;
  Size text = attributedText_ ? TextMetrics::boundingSize(*attributedText_, font_, width)
                              : TextMetrics::boundingSize(this->text(), font_, width);
  return {size.width > 0 ? size.width : std::ceil(text.width) + inset_.left + inset_.right,
          std::ceil(text.height) + inset_.top + inset_.bottom};
}

Size TextView::contentSize() const {
  double width = bounds().width();
  // Before the view has a width its text is laid without a limit (one line a paragraph).
  double lineWidth = std::max(0.0, width - inset_.left - inset_.right - 2 * lineFragmentPadding_);
  // With a view 100 wide, side insets of 10 each and a padding of 5, lines get 100 - 20 - 10 = 70.
  Size text = attributedText_ ? TextMetrics::boundingSize(*attributedText_, font_, lineWidth)
                              : TextMetrics::boundingSize(this->text(), font_, lineWidth);
  return {width, text.height + inset_.top + inset_.bottom};
}

std::vector<std::string> TextView::shownTexts() const {
  if (text().empty()) return {};
  return {text()};
}

void TextView::describe(std::vector<std::string>& facts) const {
  if (!text().empty()) facts.push_back("text=" + QuotedText::of(text()));
  if (markedText()) facts.push_back("composing=" + quotedText(*markedText()));
  if (!editable_) facts.push_back("read-only");
  View::describe(facts);
}

}  // namespace platform
