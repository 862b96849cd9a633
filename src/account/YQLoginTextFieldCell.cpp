/*
 * Builds a table cell whose text field carries an icon as its left view, and lets a shared rules
 * object handle the editing events. Length settings and the owner's callbacks are stored in that
 * rules object, so the setters here mostly forward to it. The icon follows editing through two
 * hooks that are separate from the owner's callbacks.
 */
#include "account/YQLoginTextFieldCell.h"

#include "account/YQAccountTextFieldRules.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

YQLoginTextFieldCell::YQLoginTextFieldCell(platform::TableViewCellStyle style,
                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      textField_(std::make_shared<platform::TextField>()),
      leftView_(std::make_shared<platform::View>(platform::Rect{0, 0, 55, 44})),
      iconView_(std::make_shared<platform::ImageView>()),
      rules_(std::make_shared<YQAccountTextFieldRules>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  textField_->setFont(platform::Font::system(17));
  textField_->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  // The hooks below keep a raw pointer to the icon, so they count on the cell's iconView_ being
  // alive whenever the field reports an event.
  rules_->attach(textField_, rules_);
  rules_->didBeginEditingHook = [icon = iconView_.get()] { icon->setHighlighted(true); };
  // An icon lit by editing goes dark again only if the field was left empty.
  rules_->didEndEditingHook = [icon = iconView_.get()](const std::string& text) {
    icon->setHighlighted(!text.empty());
  };

  leftView_->addSubview(iconView_);
  textField_->setLeftView(leftView_);
  textField_->setLeftViewMode(platform::TextFieldViewMode::Always);
  contentView()->addSubview(textField_);

  auto content = contentView();
  auto left = leftView_;
  // Only the position is fixed: 15 points in and 2 points above centre. The size is left to the
  // image.
  iconView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(left->leftAnchor()).offset(15);
    make.centerY().equalTo(left->centerYAnchor()).offset(-2);
  });
  textField_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor());
    make.right().equalTo(content->rightAnchor()).offset(-10);
    make.height().equalTo(44);
    make.centerY().equalTo(content->centerYAnchor());
  });
}

YQLoginTextFieldCell::~YQLoginTextFieldCell() = default;

long YQLoginTextFieldCell::textLength() const { return rules_->textLength; }
void YQLoginTextFieldCell::setTextLength(long length) { rules_->textLength = length; }
const std::optional<std::string>& YQLoginTextFieldCell::LengthErroMsg() const {
  return rules_->lengthErrorMessage;
}
void YQLoginTextFieldCell::setLengthErroMsg(std::optional<std::string> message) {
  rules_->lengthErrorMessage = std::move(message);
}

// The image is copied into image_ first, because the move on the next line leaves the argument
// empty.
void YQLoginTextFieldCell::setImage(platform::ImagePtr image) {
  image_ = image;
  iconView_->setImage(std::move(image));
  iconView_->setNeedsLayout();
}

void YQLoginTextFieldCell::setHighlightedImage(platform::ImagePtr image) {
  highlightedImage_ = image;
  iconView_->setHighlightedImage(std::move(image));
  iconView_->setNeedsLayout();
}

// This replaces the owner's callback only. The icon's didEndEditingHook is another member and
// keeps working.
void YQLoginTextFieldCell::setDidEndEditing(TextCallback callback) {
  rules_->didEndEditing = std::move(callback);
}

void YQLoginTextFieldCell::setDidEditingChange(TextCallback callback) {
  rules_->didEditingChange = std::move(callback);
}

// Images, length settings and callbacks survive reuse, so code that dequeues a cell must set the
// ones it depends on again.
void YQLoginTextFieldCell::prepareForReuse() {
  textField_->setText("");
  textField_->setPlaceholder(std::nullopt);
}
