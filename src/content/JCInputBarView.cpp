/*
 * Takes a comment through a text view that sits in the keyboard accessory of a hidden field. show
 * and dismiss move the focus between the two, and the text view's delegate calls turn the return
 * key into a send, keep the placeholder and cut text that is too long. After each text change the
 * toolbar is told to fit its height.
 */
#include "content/JCInputBarView.h"

#include "platform/ui/Unicode.h"

namespace {
// Counts UTF-16 units, not bytes or characters: the letter a and one emoji outside the basic plane
// give 1 + 2 = 3.
std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (char32_t codePoint : platform::Unicode::decode(text)) {
    units += platform::Unicode::utf16Units(codePoint);
  }
  return units;
}
}  // namespace

std::shared_ptr<JCInputBarView> JCInputBarView::make() {
  auto bar = std::make_shared<JCInputBarView>(Passkey{});
  // Set here and not in the constructor, because a shared pointer to the bar exists only once it
  // is built.
  bar->inputToolbar_->textView()->setDelegate(bar);
  return bar;
}

JCInputBarView::JCInputBarView(Passkey)
    : inputToolbar_(std::make_shared<JCInputToolbar>(platform::Rect{0, 0, 44, 44})),
      textField_(std::make_shared<platform::TextField>()) {
  View::setFrame({});
  textField_->setReturnKeyType(platform::ReturnKeyType::Send);
  textField_->setInputAccessoryView(inputToolbar_);
  addSubview(textField_);
}

JCInputBarView::~JCInputBarView() = default;

void JCInputBarView::setFrame(const platform::Rect&) { View::setFrame({}); }

bool JCInputBarView::isOpen() const { return inputToolbar_->textView()->isFirstResponder(); }

void JCInputBarView::show() {
  // The field goes first: its focus brings up the keyboard with the toolbar, and only then is the
  // text view on screen to take the focus over.
  textField_->becomeFirstResponder();
  inputToolbar_->textView()->becomeFirstResponder();
}

void JCInputBarView::dismiss() {
  inputToolbar_->textView()->resignFirstResponder();
  textField_->resignFirstResponder();
}

void JCInputBarView::sendAction() {
  const std::string text = inputToolbar_->textView()->text();
  // The delegate gets the text before the bar is emptied, even when it is empty.
  if (auto target = delegate()) target->inputBarView(*this, text);
  inputToolbar_->textView()->setText("");
  inputToolbar_->setNeedsDisplay();
  inputToolbar_->textViewContentSizeDidChange();
  dismiss();
}

bool JCInputBarView::textViewShouldChangeText(platform::TextView&, platform::TextRange,
                                              const std::string& replacement) {
  // Only a lone line break sends, and returning false keeps it out of the text; pasted text that
  // merely contains one is inserted.
  if (replacement == "\n") {
    sendAction();
    return false;
  }
  return true;
}

void JCInputBarView::textViewDidBeginEditing(platform::TextView&) {
  placeholder_ = inputToolbar_->textView()->placeholder();
}

void JCInputBarView::textViewDidChange(platform::TextView&) {
  const auto& textView = inputToolbar_->textView();
  if (textView->text().empty()) {
    textView->setPlaceholder(placeholder_);
    if (auto target = delegate()) target->inputBarViewDidClearText(*this);
  } else {
    textView->setPlaceholder(std::nullopt);
  }
  // A negative limit means no limit. With 512, a text of 513 units is cut to its first 512, before
  // the toolbar measures it below.
  if (maxLength_ >= 0 && utf16Length(textView->text()) > static_cast<std::size_t>(maxLength_)) {
    textView->setText(
        platform::Unicode::utf16Prefix(textView->text(), static_cast<std::size_t>(maxLength_)));
  }
  inputToolbar_->textViewContentSizeDidChange();
}
