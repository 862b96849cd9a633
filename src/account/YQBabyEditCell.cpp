/*
 * Builds a one-line form row: a text field with an icon at its left and a thin line along its
 * bottom. The field's behaviour lives in the rules object that the cell owns, and the cell's
 * setters mostly pass through to it. The icon lights up when editing begins and stays lit
 * afterwards only if some text was entered.
 */
#include "account/YQBabyEditCell.h"

#include "account/YQAccountTextFieldRules.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

YQBabyEditCell::YQBabyEditCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      textField_(std::make_shared<platform::TextField>()),
      leftView_(std::make_shared<platform::View>(platform::Rect{0, 0, 55, 44})),
      iconView_(std::make_shared<platform::ImageView>()),
      lineView_(std::make_shared<platform::View>()),
      rules_(std::make_shared<YQAccountTextFieldRules>()) {
  rules_->textLength = 20;
  // The field's action refers to the rules weakly, so the rules_ member is what keeps them working
  // as long as the cell lives.
  rules_->attach(textField_, rules_);
  // The icon uses the hooks and leaves didEndEditing free, so setDidEndEditing can replace the
  // screen's callback without losing the highlight. When editing ends, the hook runs before that
  // callback.
  rules_->didBeginEditingHook = [icon = iconView_.get()] { icon->setHighlighted(true); };
  rules_->didEndEditingHook = [icon = iconView_.get()](const std::string& text) {
    icon->setHighlighted(!text.empty());
  };
  textField_->setFont(platform::Font::system(17));
  textField_->setTextColor(platform::Color::rgb(51, 51, 51));
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  leftView_->addSubview(iconView_);
  textField_->setLeftView(leftView_);
  textField_->setLeftViewMode(platform::TextFieldViewMode::Always);
  lineView_->setBackgroundColor(yq_lineColor());

  auto content = contentView();
  content->setBackgroundColor(yq_backgroundColor());
  content->addSubview(textField_);
  content->addSubview(lineView_);
  auto left = leftView_;
  auto field = textField_;
  iconView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(left->leftAnchor()).offset(3);
    // Puts the icon's centre at 20 in the 44 pt high left view, 2 pt above the middle.
    make.centerY().equalTo(left->centerYAnchor()).offset(-2);
  });
  field->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor()).offset(20);
    make.right().equalTo(content->rightAnchor()).offset(-20);
    make.height().equalTo(44);
    make.centerY().equalTo(content->centerYAnchor());
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(field->leftAnchor());
    make.right().equalTo(field->rightAnchor());
    make.bottom().equalTo(field->bottomAnchor());
    make.height().equalTo(0.5);
  });
}

YQBabyEditCell::~YQBabyEditCell() = default;

void YQBabyEditCell::setLeftImage(platform::ImagePtr image) {
  // Copied first, because the next line moves the pointer away.
  leftImage_ = image;
  iconView_->setImage(std::move(image));
  iconView_->setNeedsLayout();
}

long YQBabyEditCell::textLength() const { return rules_->textLength; }
void YQBabyEditCell::setTextLength(long length) { rules_->textLength = length; }

void YQBabyEditCell::setDidEndEditing(TextCallback callback) {
  rules_->didEndEditing = std::move(callback);
}

// Clears only the text and the placeholder. The limit, the callback and the icon keep their values
// until their setters are called again.
void YQBabyEditCell::prepareForReuse() {
  textField_->setText("");
  textField_->setPlaceholder(std::nullopt);
}
