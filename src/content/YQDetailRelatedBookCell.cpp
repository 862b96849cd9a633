/*
 * Fills and lays out a row that shows a book's cover beside its name. A fill sets the picture and
 * the text, then forces a layout at once, and the layout pass feeds the label's real width back to
 * it so that the name wraps correctly.
 */
#include "content/YQDetailRelatedBookCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQDetailRelatedBookCell::YQDetailRelatedBookCell(platform::TableViewCellStyle style,
                                                 std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      coverView_(std::make_shared<platform::ImageView>()),
      nameLabel_(YQDetailRowKit::label(13, 0x419FE1, 3)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  nameLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  contentView()->addSubview(coverView_);
  contentView()->addSubview(nameLabel_);
}

void YQDetailRelatedBookCell::updateWithModel(const std::shared_ptr<YQContentDetailModel>& model) {
  // Leaves before any view is touched, so a reused row keeps what it showed last.
  if (!model || !model->goods_id) return;
  platform::ImageLoader::shared().setImage(coverView_, YQDetailRowKit::address(model->goods_thumb),
                                           platform::Image::named("reader-club-image-placeholder"));
  // A missing name still overwrites the one left by an earlier fill, with three blanks.
  nameLabel_->setText(model->goods_name.value_or("   "));
  // The constraints are marked stale first, so that the layout forced on the next line takes them
  // in.
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailRelatedBookCell::updateConstraints() {
  coverView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(10);
    // 10 above plus 50 of cover leaves 10 below in the 70-high row the screen gives.
    make.size().equalTo(platform::Size{50, 50});
  });
  auto cover = coverView_;
  nameLabel_->updateConstraints([cover](platform::ConstraintMaker& make) {
    make.left().equalTo(cover->rightAnchor()).offset(5);
    make.right().equalTo(-10);
    make.centerY().equalTo(cover->centerYAnchor());
  });
}

void YQDetailRelatedBookCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The width is known only after the base class has laid out the row. The label needs it to work
  // out where its up to three lines break.
  nameLabel_->setPreferredMaxLayoutWidth(nameLabel_->frame().width());
}
