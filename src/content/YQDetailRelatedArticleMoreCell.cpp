/*
 * Runs the row under the related articles, which is in one of three states: ready, loading or at
 * the end. setLoading and setNoMore both set the arrow's visibility, so the later call decides
 * what is seen. The label and arrow are centred together as one group.
 */
#include "content/YQDetailRelatedArticleMoreCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

namespace {
constexpr const char* kMore = "查看更多";
constexpr const char* kNoMore = "没有更多了";
}  // namespace

YQDetailRelatedArticleMoreCell::YQDetailRelatedArticleMoreCell(platform::TableViewCellStyle style,
                                                               std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      moreLabel_(YQDetailRowKit::label(14, 0x419FFF)),
      moreView_(std::make_shared<platform::ImageView>(
          platform::Image::named("detail-related-article-more"))) {
  moreLabel_->setText(kMore);
  contentView()->addSubview(moreLabel_);
  contentView()->addSubview(moreView_);
}

// Made on the first call and kept. setLoading asks for it even to switch loading off, so any call
// of that method creates the spinner.
const std::shared_ptr<platform::ActivityIndicator>& YQDetailRelatedArticleMoreCell::loadingView() {
  if (!loadingView_) {
    loadingView_ =
        std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
    loadingView_->setTintColor(YQDetailRowKit::hex(0x419FFF));
  }
  return loadingView_;
}

void YQDetailRelatedArticleMoreCell::setLoading(bool loading) {
  loading_ = loading;
  const auto& spinner = loadingView();
  if (loading) {
    moreView_->setHidden(true);
    contentView()->addSubview(spinner);
    // The spinner copies the arrow's frame at this moment, so it lands in the right place only
    // once the row has been laid out, and it does not follow later layouts.
    spinner->setFrame(moreView_->frame());
    spinner->startAnimating();
  } else {
    // Shows the arrow even when noMore_ is set, so setNoMore has to follow to hide it again.
    moreView_->setHidden(false);
    spinner->stopAnimating();
    spinner->removeFromSuperview();
  }
}

void YQDetailRelatedArticleMoreCell::setNoMore(bool noMore) {
  noMore_ = noMore;
  moreView_->setHidden(noMore);
  moreLabel_->setText(noMore ? kNoMore : kMore);
  setSelectionStyle(noMore ? platform::TableViewCellSelectionStyle::None
                           : platform::TableViewCellSelectionStyle::Default);
}

void YQDetailRelatedArticleMoreCell::updateConstraints() {
  const auto image = moreView_->image();
  const double arrow = image ? image->size().width : 0;
  moreLabel_->updateConstraints([arrow](platform::ConstraintMaker& make) {
    // Shifts the label left by half of what follows it. With an arrow 15 wide the shift is (15 +
    // 5) / 2 = 10, so label, gap and arrow are centred as a whole. Without an image it is 2.5.
    make.centerX().equalTo(-(arrow + 5) / 2);
    make.centerY().equalTo(0);
  });
  auto label = moreLabel_;
  moreView_->updateConstraints([label](platform::ConstraintMaker& make) {
    make.left().equalTo(label->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
  });
}
