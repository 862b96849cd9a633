/*
 * Sets up a row with one text field and a hairline along its bottom edge. The limits on typing and
 * the end-of-editing callback live in a shared rules object attached to the field; the cell's
 * length and callback setters just write into that object.
 */
#include "account/YQBabyTextFieldCell.h"

#include "account/YQAccountTextFieldRules.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"

YQBabyTextFieldCell::YQBabyTextFieldCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      textField_(std::make_shared<platform::TextField>()),
      lineView_(std::make_shared<platform::View>()),
      rules_(std::make_shared<YQAccountTextFieldRules>()) {
  // The starting limit; setTextLength replaces it for a row that needs another.
  rules_->textLength = 20;
  textField_->setFont(platform::Font::system(17));
  textField_->setTextColor(yq_titleColor());
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  rules_->attach(textField_, rules_);
  lineView_->setBackgroundColor(yq_lineColor());
  auto content = contentView();
  content->setBackgroundColor(platform::Color::white());
  content->addSubview(textField_);
  content->addSubview(lineView_);

  textField_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor()).offset(17.5);
    make.right().equalTo(content->rightAnchor()).offset(-17.5);
    make.centerY().equalTo(content->centerYAnchor());
    make.height().equalTo(44);
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor());
    make.right().equalTo(content->rightAnchor());
    make.bottom().equalTo(content->bottomAnchor());
    make.height().equalTo(0.5);
  });
}

YQBabyTextFieldCell::~YQBabyTextFieldCell() = default;

long YQBabyTextFieldCell::textLength() const { return rules_->textLength; }
// Changes the limit only: text already in the field is not shortened here.
void YQBabyTextFieldCell::setTextLength(long length) { rules_->textLength = length; }

void YQBabyTextFieldCell::setDidEndEditing(TextCallback callback) {
  rules_->didEndEditing = std::move(callback);
}

// Clears only what the field shows. The length limit and the callback keep their last values, so
// whoever fills a reused cell must set them again.
void YQBabyTextFieldCell::prepareForReuse() {
  textField_->setText("");
  textField_->setPlaceholder(std::nullopt);
}
