/*
 * Shows a single text field and hands its text to the didEndEditing callback when editing ends.
 * The Done key only gives up the focus, and the end of editing that follows delivers the text.
 */
#include "publish/YQWriteRecordBookCell.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"

YQWriteRecordBookCell::YQWriteRecordBookCell()
    : textField_(std::make_shared<platform::TextField>()) {
  textField_->setFont(platform::Font::system(17));
  textField_->setTextColor(platform::Color::rgb(0x00, 0x80, 0xED));
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  platform::TextAttributes placeholderLook;
  placeholderLook.font = platform::Font::system(16);
  placeholderLook.foregroundColor = platform::Color::rgb(0x3E, 0x3E, 0x3E);
  textField_->setAttributedPlaceholder(platform::AttributedString("相关书籍", placeholderLook));
  auto content = contentView();
  content->addSubview(textField_);
  textField_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(content);
    make.left().equalTo(content).offset(12);
    make.right().equalTo(content).offset(-10);
    make.height().equalTo(44);
  });
}

// The cell cannot hand out a shared pointer to itself in its constructor, so it becomes the
// field's delegate here. A delegate already set is kept, also when the cell moves again.
void YQWriteRecordBookCell::didMoveToWindow() {
  if (!textField_->delegate()) {
    textField_->setDelegate(
        std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  }
}

bool YQWriteRecordBookCell::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void YQWriteRecordBookCell::textFieldDidEndEditing(platform::TextField& field) {
  // Without a callback the text just stays in the field.
  if (didEndEditing) didEndEditing(field.text());
}
