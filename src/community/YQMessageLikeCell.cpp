#include "community/YQMessageLikeCell.h"

#include "platform/ui/Image.h"

YQMessageLikeCell::YQMessageLikeCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : YQMessageBaseCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  contentView()->addSubview(likeView());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::ImageView>& YQMessageLikeCell::likeView() {
  if (!likeView_)
    likeView_ = std::make_shared<platform::ImageView>(platform::Image::named("message-like"));
  return likeView_;
}

void YQMessageLikeCell::updateWithModel(const std::shared_ptr<YQMessageModel>& model) {
  if (!model) return;
  fillShared(*model);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQMessageLikeCell::updateConstraints() {
  layoutShared(likeView());
  YQMessageBaseCell::updateConstraints();
}

void YQMessageLikeCell::layoutSubviews() {
  YQMessageBaseCell::layoutSubviews();
  const double width = coverLabel()->bounds().width();
  if (coverLabel()->preferredMaxLayoutWidth() != width)
    coverLabel()->setPreferredMaxLayoutWidth(width);
}
