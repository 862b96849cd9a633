/*
 * Declares a multi-line text view and the delegate that can veto or follow its editing. The
 * setters store a value and mark the screen as changed; those for text and font are defined
 * elsewhere and also invalidate the intrinsic size. User edits go through the bool-returning
 * methods, which need the view to be first responder and share the private change(). The
 * first-responder hooks pass the start and end of editing to the delegate. The scrolling values
 * are stored for callers and do not affect the layout of the text.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

namespace platform {

// Needed because the delegate's signatures name the view before its class is defined.
class TextView;

// An implementer overrides just the callbacks it cares about: the questions default to yes and the
// notices do nothing.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  // Asked whenever focus is about to leave, but a forced resignation goes ahead even if this
  // returns false.
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // Asked before the text is altered, so the view still shows the old text here. Marked text is
  // asked about too, not just finished input.
  virtual bool textViewShouldChangeText(TextView&, TextRange /*range*/,
                                        const std::string& /*replacement*/) {
    return true;
  }
  // Sent once the new text is in place, and also when unmarkText ends a composition. setText and
  // setAttributedText do not send it.
  virtual void textViewDidChange(TextView&) {}
};

// Text of many lines, editable or not. Typing goes through the delegate like a text field's;
// a change the user makes is reported with textViewDidChange.
class TextView : public View {
 public:
  TextView();

  // With attributed text set, this is its plain characters. The reference follows later edits, so
  // copy the string to keep an old value.
  const std::string& text() const { return text_.text(); }
  virtual void setText(std::string text);
  // Empty after setText or any accepted edit, even if attributes were set before; read text() and
  // font() then.
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  virtual void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  virtual void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  // Colour plays no part in measuring, so the intrinsic size stays valid and a redraw mark is
  // enough.
  void setTextColor(const Color& color) {
    textColor_ = color;
    ScreenChanges::mark();
  }
  TextAlignment textAlignment() const { return alignment_; }
  // Alignment is not passed to the text measuring, so the sizes this view reports do not depend on
  // it.
  virtual void setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    ScreenChanges::mark();
  }
  bool isEditable() const { return editable_; }
  // Decides whether the view can become first responder, and so whether a tap can start editing.
  // The dump lists a view with this off as read-only.
  void setEditable(bool editable) {
    editable_ = editable;
    ScreenChanges::mark();
  }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) {
    selectable_ = selectable;
    ScreenChanges::mark();
  }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& inset) {
    inset_ = inset;
    ScreenChanges::mark();
  }
  // Space at each end of every line inside the text container (the text model lays text flush
  // with the container unless it is set).
  double lineFragmentPadding() const { return lineFragmentPadding_; }
  // contentSize takes this off the width twice, once for each end of a line: a padding of 5
  // narrows the lines by 10.
  void setLineFragmentPadding(double padding) {
    lineFragmentPadding_ = padding;
    ScreenChanges::mark();
  }

  // ---- Scrolling of long text (kept for whoever asks; the text is not moved)
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    ScreenChanges::mark();
  }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) {
    scrollsToTop_ = scrolls;
    ScreenChanges::mark();
  }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    ScreenChanges::mark();
  }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    ScreenChanges::mark();
  }
  EdgeInsets contentInset() const { return contentInset_; }
  // Separate from the text container's inset: contentSize does not count it.
  void setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    ScreenChanges::mark();
  }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) {
    indicatorInsets_ = insets;
    ScreenChanges::mark();
  }
  Point contentOffset() const { return contentOffset_; }
  // Stored as given; it is not clamped to contentSize.
  void setContentOffset(Point offset) {
    contentOffset_ = offset;
    ScreenChanges::mark();
  }
  // The size of the content at the current width: the text laid into the container (the
  // width less the container's insets and padding) plus the container's top and bottom insets.
  Size contentSize() const;
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
    ScreenChanges::mark();
  }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) {
    returnKeyType_ = type;
    ScreenChanges::mark();
  }
  // Kept as a weak reference, so the caller must own the delegate for as long as it should be told
  // of events.
  void setDelegate(const std::shared_ptr<TextViewDelegate>& delegate) {
    delegate_ = delegate;
    ScreenChanges::mark();
  }
  // Null when no delegate was set or it has since been destroyed. Hold the returned pointer while
  // calling through it, and test it first.
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  const std::optional<std::string>& markedText() const { return text_.marked(); }

  // This and the next three methods act as the user: they return false when the view is not first
  // responder or the delegate refuses. To change the text from code without asking, use setText.
  bool insertText(const std::string& text);
  bool replaceCharacters(TextRange range, const std::string& replacement);
  // Also false when there is no character to delete.
  bool deleteBackward();
  bool setMarkedText(const std::string& marked);
  void unmarkText();

  // A read-only view cannot gain focus, and the editing methods refuse without it.
  bool canBecomeFirstResponder() const override { return editable_; }
  bool showsKeyboard() const override { return true; }
  Size sizeThatFits(Size size) const override;
  std::vector<std::string> shownTexts() const override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder(bool force) override;
  void didResignFirstResponder() override;

 private:
  // The single path by which user edits reach text_; a new editing method should use it so that
  // the focus check, the delegate's veto and the change notice still apply.
  bool change(TextRange range, const std::string& replacement, bool composing);

  // The master copy of the characters, together with the composing state.
  EditableText text_;
  // Present just while its characters match text_; whatever alters text_ must also replace or
  // reset it.
  std::optional<AttributedString> attributedText_;
  // Also handed to the measuring of attributed text, for runs without a font of their own.
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editable_ = true;
  bool selectable_ = true;
  EdgeInsets inset_{8, 0, 8, 0};
  double lineFragmentPadding_ = 0;
  bool scrollEnabled_ = true;
  bool scrollsToTop_ = true;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  Point contentOffset_;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  // Weak so that a delegate owning this view does not form a reference cycle with it.
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
