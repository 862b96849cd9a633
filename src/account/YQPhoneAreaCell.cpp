/*
 * Shows one area as two vertically centred labels, the name pinned 17 from the left edge and the
 * calling code 27 from the right. Styling and constraints are set once in the constructor;
 * setAreaModel then swaps only the stored model and the two texts, so a row can be given a new
 * area any number of times.
 */
#include "account/YQPhoneAreaCell.h"

#include "account/YQAreaModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

YQPhoneAreaCell::YQPhoneAreaCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      nameLabel_(std::make_shared<platform::Label>()),
      codeLabel_(std::make_shared<platform::Label>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  nameLabel_->setFont(platform::Font::system(16));
  nameLabel_->setTextColor(platform::Color::rgb(0x3E, 0x3E, 0x3E));
  codeLabel_->setFont(platform::Font::system(16));
  codeLabel_->setTextColor(platform::Color::rgb(0x3E, 0x6C, 0xA3));
  auto content = contentView();
  content->addSubview(nameLabel_);
  content->addSubview(codeLabel_);
  nameLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor()).offset(17);
    make.centerY().equalTo(content->centerYAnchor());
  });
  codeLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(content->rightAnchor()).offset(-27);
    make.centerY().equalTo(content->centerYAnchor());
  });
}

// A null model blanks both labels, so a reused row cannot keep the texts of its earlier area. A
// model without a name still shows its code beside an empty name.
void YQPhoneAreaCell::setAreaModel(std::shared_ptr<YQAreaModel> model) {
  areaModel_ = std::move(model);
  nameLabel_->setText(areaModel_ ? areaModel_->areaName.value_or("") : "");
  codeLabel_->setText(areaModel_ ? areaModel_->areaCodeText() : "");
}
