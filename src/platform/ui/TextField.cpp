/*
 * Runs a one-line input: its text, its placeholder, its side views and the order in which the
 * delegate and event handlers hear of changes. Insertions, replacements, deletions and composition
 * pass through mayChange, then alter text_, invalidate the intrinsic size and send
 * editing-changed. Gaining or losing first responder updates the side views first, then tells the
 * delegate, then sends the control event.
 */
#include "platform/ui/TextField.h"

#include <cmath>

#include "platform/base/ScreenChanges.h"
#include "platform/base/Text.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Unicode.h"

namespace platform {

namespace {

bool showsSideView(TextFieldViewMode mode, bool editing) {
  switch (mode) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return editing;
    case TextFieldViewMode::UnlessEditing:
      return !editing;
    case TextFieldViewMode::Always:
      return true;
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

}  // namespace

TextField::TextField() = default;

void TextField::setText(std::string text) {
  ScreenChanges::mark();
  text_.setText(std::move(text));
  invalidateIntrinsicContentSize();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
  ScreenChanges::mark();
  placeholder_ = std::move(placeholder);
  // A plain placeholder replaces the attributed one, so the two cannot disagree.
  attributedPlaceholder_.reset();
  invalidateIntrinsicContentSize();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
  ScreenChanges::mark();
  // The plain copy is taken before the move below empties the argument; sizing, shownTexts and
  // describe read only this copy.
  placeholder_ = placeholder ? std::optional(placeholder->string()) : std::nullopt;
  attributedPlaceholder_ = std::move(placeholder);
  invalidateIntrinsicContentSize();
}

void TextField::setFont(const Font& font) {
  ScreenChanges::mark();
  font_ = font;
  invalidateIntrinsicContentSize();
}

void TextField::setLeftView(ViewPtr view) {
  ScreenChanges::mark();
  // The old view is detached before its pointer is overwritten, or it would stay behind as a
  // subview.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  placeSideViews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  ScreenChanges::mark();
  leftViewMode_ = mode;
  placeSideViews();
}

void TextField::setRightView(ViewPtr view) {
  ScreenChanges::mark();
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  placeSideViews();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
  ScreenChanges::mark();
  rightViewMode_ = mode;
  placeSideViews();
}

std::optional<std::string> TextField::textInputPrimaryLanguage() const {
  return Keyboard::current().primaryLanguage();
}

bool TextField::mayChange(TextRange range, const std::string& replacement) {
  // Outside editing the change is refused without asking the delegate.
  if (!isFirstResponder()) return false;
  auto d = delegate();
  return !d || d->textFieldShouldChangeCharacters(*this, range, replacement);
}

bool TextField::insertText(const std::string& text) {
  return replaceCharacters(text_.insertionRange(), text);
}

bool TextField::replaceCharacters(TextRange range, const std::string& replacement) {
  // The delegate or an event handler may release the field's last outside owner; this reference
  // keeps it alive until the method returns. It needs the field to be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (!mayChange(range, replacement)) return false;
  text_.replace(range, replacement);
  invalidateIntrinsicContentSize();
  sendActions(ControlEventEditingChanged);
  return true;
}

bool TextField::deleteBackward() {
  auto range = text_.lastCharacterRange();
  // With no last character this returns false, and the delegate is not asked.
  return range && replaceCharacters(*range, "");
}

bool TextField::setMarkedText(const std::string& marked) {
  auto keep = shared_from_this();
  if (!mayChange(text_.insertionRange(), marked)) return false;
  text_.mark(marked);
  invalidateIntrinsicContentSize();
  sendActions(ControlEventEditingChanged);
  return true;
}

void TextField::unmarkText() {
  // Without a composition no event is sent.
  if (!text_.marked()) return;
  text_.unmark();
  sendActions(ControlEventEditingChanged);
}

bool TextField::pressReturn() {
  auto keep = shared_from_this();
  // Stays true without a delegate, so the exit event is still sent.
  bool agreed = true;
  if (auto d = delegate()) agreed = d->textFieldShouldReturn(*this);
  if (agreed) sendActions(ControlEventEditingDidEndOnExit);
  return agreed;
}

bool TextField::pressClearButton() {
  auto keep = shared_from_this();
  // This skips mayChange, so the field can be cleared while it is not being edited.
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.setText("");
  invalidateIntrinsicContentSize();
  sendActions(ControlEventEditingChanged);
  return true;
}

void TextField::touchUp(bool inside) {
  Control::touchUp(inside);
  if (inside) becomeFirstResponder();
}

bool TextField::shouldBecomeFirstResponder() {
  auto d = delegate();
  return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  auto keep = shared_from_this();
  // Visibility can depend on editing, so it is worked out again here, before the delegate looks at
  // the field.
  placeSideViews();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEventEditingDidBegin);
}

bool TextField::shouldResignFirstResponder(bool force) {
  auto d = delegate();
  // The delegate is asked even when forced; its refusal then has no effect.
  bool agreed = !d || d->textFieldShouldEndEditing(*this);
  return agreed || force;
}

void TextField::didResignFirstResponder() {
  auto keep = shared_from_this();
  // Goes straight to text_ instead of unmarkText(), so ending a composition this way sends no
  // editing-changed.
  text_.unmark();
  placeSideViews();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEventEditingDidEnd);
}

Size TextField::intrinsicContentSize() const {
  // The conditional yields a temporary string, which the const reference keeps alive to the end of
  // the function.
  const std::string& shown = text().empty() ? placeholder_.value_or("") : text();
  double width = std::ceil(TextMetrics::width(shown, font_));
  // Side views count whatever their mode, so the width does not jump when editing starts or ends.
  if (leftView_) width += leftView_->bounds().size.width;
  if (rightView_) width += rightView_->bounds().size.width;
  double height = std::ceil(TextMetrics::lineHeight(font_));
  // At the default 17-point font a line is 20.4 high, rounded up to 21, which this border raises
  // to 30.
  if (borderStyle_ == TextBorderStyle::RoundedRect) height = std::max(height, 30.0);
  return {width, height};
}

std::vector<std::string> TextField::shownTexts() const {
  std::vector<std::string> texts;
  // Secure text is left out altogether, and the placeholder does not stand in for it.
  if (!text().empty() && !secure_) texts.push_back(text());
  if (placeholder_ && text().empty()) texts.push_back(*placeholder_);
  return texts;
}

void TextField::layoutSubviews() { placeSideViews(); }

void TextField::placeSideViews() {
  Rect b = bounds();
  bool editing = isFirstResponder();
  if (leftView_) {
    // Only the view's size is kept; its origin is set here on every pass.
    Size s = leftView_->bounds().size;
    leftView_->setFrame({0, (b.height() - s.height) / 2, s.width, s.height});
    leftView_->setHidden(!showsSideView(leftViewMode_, editing));
  }
  if (rightView_) {
    Size s = rightView_->bounds().size;
    // In a field 200 wide, a view 30 wide starts at x = 170.
    rightView_->setFrame({b.width() - s.width, (b.height() - s.height) / 2, s.width, s.height});
    rightView_->setHidden(!showsSideView(rightViewMode_, editing));
  }
}

void TextField::describe(std::vector<std::string>& facts) const {
  if (!text().empty()) {
    std::string shown = text();
    // One asterisk per UTF-16 unit, so a character outside the basic plane shows as two.
    if (secure_) shown = std::string(Text::utf16Length(text()), '*');
    facts.push_back("text=" + quotedText(shown));
  }
  if (placeholder_) facts.push_back("placeholder=" + quotedText(*placeholder_));
  if (markedText()) facts.push_back("composing=" + quotedText(*markedText()));
  if (secure_) facts.push_back("secure");
  Control::describe(facts);
}

}  // namespace platform
