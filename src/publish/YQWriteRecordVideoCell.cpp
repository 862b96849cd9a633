/*
 * Adds a video's cover and duration below the shared text entry. The owner sets the cover's
 * picture through coverView and the duration through setMediaDuration, and a tap on the cover goes
 * out through changeCoverAction. The row neither reads the video nor picks a cover itself.
 */
#include "publish/YQWriteRecordVideoCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

YQWriteRecordVideoCell::YQWriteRecordVideoCell()
    : YQWriteRecordTextEntryCell(109, true),
      coverView_(std::make_shared<platform::ImageView>()),
      changeCoverLabel_(std::make_shared<platform::Label>()),
      dateLabel_(std::make_shared<platform::Label>()) {
  coverView_->setName("封面");
  coverView_->setContentMode(platform::ContentMode::ScaleToFill);
  coverView_->setUserInteractionEnabled(true);
  coverView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { didChangeCoverImage(); }));
  changeCoverLabel_->setText("更换封面");
  changeCoverLabel_->setTextColor(platform::Color::white(1));
  changeCoverLabel_->setFont(platform::Font::system(14));
  changeCoverLabel_->setTextAlignment(platform::TextAlignment::Center);
  changeCoverLabel_->setBackgroundColor(platform::Color::white(0.3, 0.3));
  dateLabel_->setFont(platform::Font::system(14));
  dateLabel_->setTextColor(platform::Color::rgb(128, 128, 128));
  // The label is a child of the cover, so it lies over the picture and moves with it.
  coverView_->addSubview(changeCoverLabel_);
  contentView()->addSubview(coverView_);
  contentView()->addSubview(dateLabel_);
}

void YQWriteRecordVideoCell::setMediaDuration(const std::string& text) {
  mediaDuration_ = text;
  dateLabel_->setText(text);
  contentView()->setNeedsDisplay();
}

void YQWriteRecordVideoCell::didChangeCoverImage() {
  if (changeCoverAction) changeCoverAction();
}

void YQWriteRecordVideoCell::updateConstraints() {
  // Made once, as the layout is the same for every video; the base class guards its own
  // constraints with a separate flag.
  if (!mediaConstrained_) {
    mediaConstrained_ = true;
    auto content = contentView();
    auto strip = bottomPadingView();
    coverView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(content).offset(12);
      make.top().equalTo(strip->bottomAnchor()).offset(12);
      // The text part ends at 136 points, and 12 + 75 + 12 more makes 235, the fixed height the
      // composer gives this row. A larger cover would need a taller row there.
      make.bottom().lessThanOrEqualTo(content).offset(-12);
      make.width().height().equalTo(75);
    });
    changeCoverLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().right().bottom().equalTo(coverView_);
      make.height().equalTo(20);
    });
    dateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(coverView_->rightAnchor()).offset(10);
      make.right().equalTo(content).offset(-10);
      // Centred on the cover, not on the row, so the duration stays beside the picture whatever
      // the text view's height.
      make.centerY().equalTo(coverView_);
    });
  }
  YQWriteRecordTextEntryCell::updateConstraints();
}
