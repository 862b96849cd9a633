/*
 * Adds a dimming mask, a media icon and a lock to the article row it inherits. The icon is a child
 * of the mask, so hiding the mask hides both, while the lock sits beside it in the content view
 * and is switched separately. updateWithModel() sets these marks and then lets the base class fill
 * in the rest.
 */
#include "bookshelf/YQArticlesOfBookCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

YQArticlesOfBookCell::YQArticlesOfBookCell(platform::TableViewCellStyle style,
                                           std::string identifier)
    : YQBookshelfArticleOfBookCell(style, std::move(identifier), 105, 138),
      coverMaskView_(std::make_shared<platform::View>()),
      mediaTypeView_(std::make_shared<platform::ImageView>(platform::Image::named("public-video"))),
      lockedView_(std::make_shared<platform::ImageView>(
          platform::Image::named("classroom-article-locked"))) {
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  coverMaskView_->addSubview(mediaTypeView_);
  contentView()->addSubview(coverMaskView_);
  contentView()->addSubview(lockedView_);
  auto cover = coverView();
  coverMaskView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  auto mask = coverMaskView_;
  mediaTypeView_->makeConstraints(
      [mask](platform::ConstraintMaker& make) { make.center().equalTo(mask); });
  lockedView_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.right().equalTo(-10);
    make.bottom().equalTo(cover->bottomAnchor());
  });
}

void YQArticlesOfBookCell::updateWithModel(const std::shared_ptr<YQArticleOfBookModel>& article) {
  article_ = article;
  // Only an article that anybody may open goes without the lock; a missing mark locks too.
  lockedView_->setHidden(article && article->is_visible == 1.0);
  // A null article or a missing type leaves this empty, which matches neither value below and
  // hides the mask. Type "3" shows the audio icon and "2" the video icon.
  const auto type = article ? article->content_type : std::nullopt;
  if (type == "3" || type == "2") {
    mediaTypeView_->setImage(platform::Image::named(type == "3" ? "public-audio" : "public-video"));
    coverMaskView_->setHidden(false);
  } else {
    coverMaskView_->setHidden(true);
  }
  fill(article);
}

void YQArticlesOfBookCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  titleLabel()->setText("");
  // Returns the mask to its state in a new cell; the next updateWithModel() decides whether it
  // stays visible.
  coverMaskView_->setHidden(false);
}
