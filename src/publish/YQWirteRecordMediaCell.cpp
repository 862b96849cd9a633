/*
 * Lays out a row with a square cover on the left and one label beside it, centred on the cover.
 * The label shows the duration text exactly as given, without parsing it.
 */
#include "publish/YQWirteRecordMediaCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

YQWirteRecordMediaCell::YQWirteRecordMediaCell()
    : coverView_(std::make_shared<platform::ImageView>()),
      dateLabel_(std::make_shared<platform::Label>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  coverView_->setContentMode(platform::ContentMode::ScaleToFill);
  dateLabel_->setFont(platform::Font::system(14));
  dateLabel_->setTextColor(platform::Color::rgb(51, 51, 51));
  auto content = contentView();
  content->addSubview(coverView_);
  content->addSubview(dateLabel_);
  // The cover fixes the row's height: 10 above, 75 for itself and 10 below make 95. The label
  // needs no vertical edges of its own.
  coverView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().equalTo(content).offset(10);
    make.bottom().equalTo(content).offset(-10);
    make.width().height().equalTo(75);
  });
  dateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(coverView_->rightAnchor()).offset(9);
    make.right().equalTo(content).offset(-10);
    make.centerY().equalTo(coverView_);
  });
}

void YQWirteRecordMediaCell::setMediaDuration(const std::string& text) {
  mediaDuration_ = text;
  dateLabel_->setText(text);
  contentView()->setNeedsDisplay();
}
