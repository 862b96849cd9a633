/*
 * Shows a comment's full text in a message row and lets the row grow with it. Filling sets the
 * text, hands the record to the base class for the shared views, then forces two layout passes. In
 * the first, layoutSubviews copies the label widths into their wrap widths; the second lays the
 * row out with them.
 */
#include "community/YQMessageMediaCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"

YQMessageMediaCell::YQMessageMediaCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : YQMessageBaseCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  contentView()->addSubview(contentLabel());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::Label>& YQMessageMediaCell::contentLabel() {
  if (!contentLabel_) {
    contentLabel_ = std::make_shared<platform::Label>();
    contentLabel_->setFont(platform::Font::system(13));
    contentLabel_->setTextColor(yq_titleColor());
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  }
  return contentLabel_;
}

void YQMessageMediaCell::updateWithModel(const std::shared_ptr<YQMessageModel>& model) {
  // A null model leaves the row showing what it already had.
  if (!model) return;
  contentLabel()->setText(model->content.value_or(""));
  fillShared(*model);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
  setNeedsLayout();
  layoutIfNeeded();
}

void YQMessageMediaCell::updateConstraints() {
  // The shared layout comes first; the edge added after it stops the text 17 points left of the
  // cover.
  layoutShared(contentLabel());
  auto cover = coverView();
  contentLabel()->updateConstraints([cover](platform::ConstraintMaker& make) {
    make.right().equalTo(cover->leftAnchor()).offset(-17);
  });
  YQMessageBaseCell::updateConstraints();
}

// The comment and the square's text wrap at the widths the last pass gave them; a changed
// width starts another pass by itself.
void YQMessageMediaCell::layoutSubviews() {
  YQMessageBaseCell::layoutSubviews();
  for (const auto& label : {contentLabel(), coverLabel()}) {
    const double width = label->bounds().width();
    if (label->preferredMaxLayoutWidth() != width) label->setPreferredMaxLayoutWidth(width);
  }
}

void YQMessageMediaCell::prepareForReuse() {
  YQMessageBaseCell::prepareForReuse();
  contentLabel()->setText("");
}
