/*
 * Keeps a text view inside a bar whose height follows the text. Each size change places the text
 * view, compares its content height with the last one seen and, if it differs, asks setFrame for a
 * new height, which setFrame may raise or refuse.
 */
#include "content/JCInputToolbar.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

JCInputToolbar::JCInputToolbar(const platform::Rect& frame)
    : Toolbar(frame), textView_(std::make_shared<YQTextView>()) {
  textView_->layer().setCornerRadius(6);
  textView_->layer().setBorderWidth(1);
  textView_->layer().setBorderColor(YQDetailRowKit::hex(0xAAAAAA));
  textView_->setBackgroundColor(platform::Color::white());
  textView_->setReturnKeyType(platform::ReturnKeyType::Send);
  textView_->setFont(platform::Font::system(15));
  textView_->setTextColor(YQDetailRowKit::hex(0x333333));
  textView_->setName("comment-input");
  addSubview(textView_);
  placeTextView();
  contentHeight_ = textView_->contentSize().height;
}

double JCInputToolbar::calculateHeight() const {
  const auto inset = textView_->contentInset();
  return textView_->contentSize().height + inset.top + inset.bottom;
}

void JCInputToolbar::setFrame(const platform::Rect& frame) {
  // A refused frame changes nothing, position included, so a bar 90 high that is asked for 110
  // stays at 90.
  if (frame.height() > kMaxHeight) return;
  auto accepted = frame;
  if (accepted.size.height < kMinHeight) accepted.size.height = kMinHeight;
  Toolbar::setFrame(accepted);
  placeTextView();
}

void JCInputToolbar::textViewContentSizeDidChange() {
  placeTextView();
  const double height = textView_->contentSize().height;
  if (height == contentHeight_) return;
  // Stored even if the new frame is refused, so that a later shrink is still seen as a change.
  contentHeight_ = height;
  const double wanted = std::max(calculateHeight(), kMinHeight);
  auto rect = frame();
  // Moves the top by the growth so the bottom edge stays put: y 0 and height 44 with 60 wanted
  // become y -16 and height 60.
  rect.origin.y -= wanted - rect.height();
  rect.size.height = wanted;
  setFrame(rect);
}

void JCInputToolbar::setNeedsDisplay() {
  View::setNeedsDisplay();
  textView_->setNeedsDisplay();
}

void JCInputToolbar::placeTextView() {
  const auto size = bounds().size;
  // Leaves 10 points at each side and 4 above and below, so a 44 high bar holds a 36 high text
  // view; a bar too small for that gives zero, not a negative size.
  textView_->setFrame({10, 4, std::max(0.0, size.width - 20), std::max(0.0, size.height - 8)});
}

void JCInputToolbar::layoutSubviews() {
  Toolbar::layoutSubviews();
  placeTextView();
}
