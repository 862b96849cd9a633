/*
 * Shows a content's title over a line with author, date and view count. updateWithModel fills the
 * labels, then asks for new constraints, because updateConstraints reads the title's text to
 * choose the spacing. The views hang on one another from the title down, so a change in the
 * title's height moves all the rest.
 */
#include "content/YQDetailTitleCell.h"

#include "content/YQDetailRowKit.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

YQDetailTitleCell::YQDetailTitleCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      titleLabel_(YQDetailRowKit::label(17, 0x1A1A1A, 0)),
      authorLabel_(YQDetailRowKit::label(12, 0x419FE1)),
      dateLabel_(YQDetailRowKit::label(12, 0x808080)),
      viewsIcon_(std::make_shared<platform::ImageView>(platform::Image::named("public-views"))),
      viewsLabel_(YQDetailRowKit::label(12, 0x808080)),
      lineView_(std::make_shared<platform::View>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  lineView_->setBackgroundColor(yq_lineColor());
  // Starts hidden, yet it is still constrained below as the lowest view of the cell.
  lineView_->setHidden(true);
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           titleLabel_, authorLabel_, dateLabel_, viewsIcon_, viewsLabel_, lineView_}) {
    contentView()->addSubview(view);
  }
}

void YQDetailTitleCell::updateWithModel(const std::shared_ptr<YQContentDetailModel>& model) {
  titleLabel_->setText(model ? model->title.value_or("") : "");
  // A missing name becomes a space, not empty text, so the label that date, icon, views and line
  // are placed by still has something to measure. A null model gives the same blanks.
  authorLabel_->setText(model && model->user_name ? *model->user_name : " ");
  dateLabel_->setText(model && model->pub_time ? *model->pub_time : " ");
  viewsLabel_->setText(YQDetailRowKit::count(model ? model->click : std::nullopt, " "));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailTitleCell::updateConstraints() {
  // Local copies of the shared pointers let the blocks capture the views by value instead of
  // capturing this.
  auto title = titleLabel_;
  auto author = authorLabel_;
  auto date = dateLabel_;
  auto icon = viewsIcon_;
  // The gap separates title from author, so it falls from 25 to 0 when there is no title to
  // separate.
  const double gap = YQTool::isEmptyString(titleLabel_->text()) ? 0 : 25;
  titleLabel_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(20);
    make.left().equalTo(10);
    make.right().equalTo(-10);
  });
  authorLabel_->updateConstraints([title, gap](platform::ConstraintMaker& make) {
    make.left().equalTo(10);
    make.top().equalTo(title->bottomAnchor()).offset(gap);
  });
  dateLabel_->updateConstraints([author](platform::ConstraintMaker& make) {
    make.centerY().equalTo(author->centerYAnchor());
    make.left().equalTo(author->rightAnchor()).offset(15);
  });
  viewsIcon_->updateConstraints([author, date](platform::ConstraintMaker& make) {
    make.centerY().equalTo(author->centerYAnchor());
    make.left().equalTo(date->rightAnchor()).offset(15);
  });
  viewsLabel_->updateConstraints([author, icon](platform::ConstraintMaker& make) {
    make.centerY().equalTo(author->centerYAnchor());
    make.left().equalTo(icon->rightAnchor()).offset(4);
  });
  lineView_->updateConstraints([author](platform::ConstraintMaker& make) {
    make.top().equalTo(author->bottomAnchor()).offset(4);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(0.5);
    // Keeps the chain of views inside the cell's bottom edge while allowing spare room beneath the
    // line.
    make.bottom().lessThanOrEqualTo(0);
  });
}

void YQDetailTitleCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The title's wrapping width is known only after the base class has laid the label out. A zero
  // width, as before the first real layout, is skipped so it never becomes the wrapping limit.
  if (titleLabel_->frame().width() > 0) {
    titleLabel_->setPreferredMaxLayoutWidth(titleLabel_->frame().width());
  }
}
