/*
 * Builds a text field with a title inside its left edge and limits what is typed into it. Edits
 * arrive through the attached YQAccountTextFieldRules; the cell's own handler cuts the text if
 * needed and then reports what the field holds. The end of editing goes from the rules straight to
 * the caller's callback.
 */
#include "account/YQTextFieldCell.h"

#include "account/YQAccountTextFieldRules.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Unicode.h"

// The style argument is ignored: the base is built with Default.
YQTextFieldCell::YQTextFieldCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      textField_(std::make_shared<platform::TextField>()),
      leftView_(std::make_shared<platform::View>(platform::Rect{0, 0, 15, 44})),
      leftLabel_(std::make_shared<platform::Label>()),
      rules_(std::make_shared<YQAccountTextFieldRules>()) {
  textField_->setFont(platform::Font::system(16));
  textField_->setTextColor(yq_titleColor());
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  // The cell cuts by itself, so that the cut text is reported too.
  rules_->textLength = -1;
  rules_->attach(textField_, rules_);
  rules_->didEditingChange = [this](const std::string& text) {
    // Marked text is input still being composed, and cutting it would break the composition, so it
    // may run over the limit until it is committed. A negative limit turns cutting off. The count
    // is in UTF-16 units: an emoji outside the basic plane takes two.
    if (!textField_->markedText() && textLength_ >= 0 &&
        YQAccountTextFieldRules::utf16Length(text) > static_cast<std::size_t>(textLength_)) {
      textField_->setText(
          platform::Unicode::utf16Prefix(text, static_cast<std::size_t>(textLength_)));
    }
    // Reads the field again because text still holds the uncut string.
    if (didEditingChanged_) didEditingChanged_(textField_->text());
  };

  leftLabel_->setFont(platform::Font::system(16));
  leftLabel_->setTextColor(platform::Color::rgb(0x1A, 0x1A, 0x1A));
  leftView_->addSubview(leftLabel_);
  textField_->setLeftView(leftView_);
  textField_->setLeftViewMode(platform::TextFieldViewMode::Always);
  contentView()->addSubview(textField_);

  auto content = contentView();
  auto left = leftView_;
  leftLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(left->leftAnchor()).offset(10);
    make.right().equalTo(left->rightAnchor()).offset(-5);
    make.centerY().equalTo(left->centerYAnchor());
  });
  textField_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor());
    make.right().equalTo(content->rightAnchor());
    make.height().equalTo(44);
    make.centerY().equalTo(content->centerYAnchor());
  });
}

YQTextFieldCell::~YQTextFieldCell() = default;

void YQTextFieldCell::setLeftTitle(std::optional<std::string> title) {
  leftTitle_ = std::move(title);
  if (!leftTitle_) return;
  const double width =
      platform::TextMetrics::boundingSize(*leftTitle_, leftLabel_->font(),
                                          platform::Display::main().size().width, 1)
          .width;
  // The extra 15 matches the label's insets of 10 and 5: a title 64 wide gives a view of 79, which
  // leaves the label exactly 64.
  leftView_->setFrame({0, 0, width + 15, 44});
  leftLabel_->setText(*leftTitle_);
  textField_->setNeedsLayout();
  leftView_->setNeedsLayout();
}

long YQTextFieldCell::textLength() const { return textLength_; }
void YQTextFieldCell::setTextLength(long length) { textLength_ = length; }

void YQTextFieldCell::setDidEditingChanged(TextCallback callback) {
  didEditingChanged_ = std::move(callback);
}

void YQTextFieldCell::setDidEndEditing(TextCallback callback) {
  rules_->didEndEditing = std::move(callback);
}

// The title, the length limit and the callbacks survive reuse, so whoever configures the cell next
// must set those that differ.
void YQTextFieldCell::prepareForReuse() {
  textField_->setPlaceholder(std::nullopt);
  textField_->setText("");
}
