/*
 * Puts a cover picture into the shared article card, with a dark layer and a badge over it. The
 * constructor builds the card around the cover first and then stacks the layer on top. Each record
 * sets the texts and the cover, and either sets a badge or hides the layer; reuse shows the layer
 * again.
 */
#include "community/YQColumnistArticleCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQColumnistArticleCell::YQColumnistArticleCell(platform::TableViewCellStyle,
                                               std::string reuseIdentifier)
    : YQColumnistArticleBaseCell(std::move(reuseIdentifier)) {
  buildCard(coverView());
  // buildCard() has to come first, because the mask can be placed above the cover only once the
  // cover is in the card.
  articleView()->insertSubviewAbove(coverMaskView(), coverView());
  // The badge lives inside the mask, so hiding the mask hides both.
  coverMaskView()->addSubview(mediaTypeView());
}

const std::shared_ptr<platform::ImageView>& YQColumnistArticleCell::coverView() {
  if (!coverView_) {
    coverView_ = std::make_shared<platform::ImageView>();
    coverView_->setContentMode(platform::ContentMode::ScaleToFill);
  }
  return coverView_;
}

const std::shared_ptr<platform::View>& YQColumnistArticleCell::coverMaskView() {
  if (!coverMaskView_) {
    coverMaskView_ = std::make_shared<platform::View>();
    coverMaskView_->setBackgroundColor(platform::Color::black().withAlpha(0.4));
    coverMaskView_->setClipsToBounds(true);
  }
  return coverMaskView_;
}

const std::shared_ptr<platform::ImageView>& YQColumnistArticleCell::mediaTypeView() {
  if (!mediaTypeView_) mediaTypeView_ = std::make_shared<platform::ImageView>();
  return mediaTypeView_;
}

void YQColumnistArticleCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  fillTexts(*model);
  platform::ImageLoader::shared().setImage(coverView(), model->cover,
                                           platform::Image::named("columnist-default-cover"));
  const std::string type = model->content_type.value_or("");
  if (type == "2" || type == "3") {
    mediaTypeView()->setImage(
        platform::Image::named(type == "2" ? "public-video" : "public-audio"));
  } else {
    // A missing type reads as an empty text and also ends here.
    coverMaskView()->setHidden(true);
  }
  relayout();
}

void YQColumnistArticleCell::layoutMedia(const std::shared_ptr<platform::View>& name) {
  coverView()->updateConstraints([name](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(10);
    make.left().equalTo(12);
    make.right().equalTo(-12);
    make.height().equalTo(kCoverHeight);
  });
  auto cover = coverView();
  coverMaskView()->updateConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView()->updateConstraints([](platform::ConstraintMaker& make) {
    // No offset from the middle of the mask, which covers exactly the cover.
    make.center().equalTo(platform::Point{0, 0});
  });
}

void YQColumnistArticleCell::prepareForReuse() {
  YQColumnistArticleBaseCell::prepareForReuse();
  // updateWithModel() hides the mask but does not show it again. Without this reset, a row that
  // once showed a plain article would keep the mask and badge hidden for the next media article.
  coverMaskView()->setHidden(false);
}
