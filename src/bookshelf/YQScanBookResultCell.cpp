/*
 * Shows one scanned book or group as a cover, a name of up to three lines and a button that either
 * opens the content or adds it to the shelf. The constructor builds the views once, and
 * updateWithModel fills them for each book and decides whether the button shows. That decision
 * reads isAllGroup_, which reuse clears, so the flag has to be set before updateWithModel is
 * called. Taps are handed on to detailAction_.
 */
#include "bookshelf/YQScanBookResultCell.h"

#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

YQScanBookResultCell::YQScanBookResultCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = contentView();
  coverView_ = std::make_shared<platform::ImageView>();
  nameLabel_ = std::make_shared<platform::Label>();
  nameLabel_->setFont(platform::Font::system(15));
  nameLabel_->setTextColor(platform::Color::rgb(0x1A, 0x1A, 0x1A));
  nameLabel_->setNumberOfLines(3);
  nameLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  button_ = platform::Button::make(platform::ButtonType::Custom);
  button_->layer().setCornerRadius(3);
  button_->setClipsToBounds(true);
  button_->setTitleColor(platform::Color::white());
  button_->titleLabel()->setFont(platform::Font::system(14));
  // Stays hidden until updateWithModel has chosen its title and visibility.
  button_->setHidden(true);
  // The button lives and dies with its cell.
  button_->addTarget([this](platform::Control&) { buttonAction(); },
                     platform::ControlEventTouchUpInside);
  content->addSubview(coverView_);
  content->addSubview(nameLabel_);
  content->addSubview(button_);
  setNeedsUpdateConstraints();
}

// The cover spans 10 to 100 from the top and left, so the name starts at 110 and the button, 29
// high and aligned to the cover's bottom, starts at 71. Nothing here ties the content's bottom
// edge, so these constraints do not set the row height.
void YQScanBookResultCell::updateConstraints() {
  auto content = contentView();
  coverView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(90);
    make.top().equalTo(content).offset(10);
    make.left().equalTo(content).offset(10);
  });
  nameLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content).offset(11);
    make.left().equalTo(coverView_->rightAnchor()).offset(10);
    make.right().equalTo(content).offset(-10);
  });
  button_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.width().equalTo(76);
    make.height().equalTo(29);
    make.bottom().equalTo(coverView_);
    make.right().equalTo(content).offset(-10);
  });
}

void YQScanBookResultCell::updateWithModel(const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  // Without a book the cell keeps what it showed before.
  if (!book) return;
  platform::ImageLoader::shared().setImage(coverView_, book->bookshelf_img,
                                           platform::Image::named("user-bookshelf-default-book"));
  nameLabel_->setText(book->goods_name.value_or("  "));
  // Any value other than "1" counts as not on the shelf.
  const bool added = book->is_added == "1";
  updateButtonWithDetail(added);
  // A group not on the bookshelf is added whole from the navigation bar.
  button_->setHidden(book->is_group && !added && isAllGroup_);
  setNeedsUpdateConstraints();
}

// True gives the blue button for viewing, false the red one for adding to the shelf.
void YQScanBookResultCell::updateButtonWithDetail(bool detail) {
  button_->setBackgroundColor(detail ? platform::Color::rgb(0x1F, 0x78, 0xC1)
                                     : platform::Color::rgb(0xE9, 0x4D, 0x4D));
  button_->setTitle(detail ? "查看内容" : "添加到书架");
}

void YQScanBookResultCell::buttonAction() {
  // The same action runs under both titles and is not told which one was showing, so whoever sets
  // it must check the book's state. With no action set, a tap does nothing.
  if (detailAction_) detailAction_();
}

void YQScanBookResultCell::prepareForReuse() {
  platform::TableViewCell::prepareForReuse();
  // Back to the default, so a reused cell does not hide the button because of the row it served
  // before.
  isAllGroup_ = false;
  button_->setHidden(true);
}
