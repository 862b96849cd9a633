/*
 * Fills a row that points to another content: cover, title, author and, for two content types, a
 * mark over the cover. updateWithModel writes blanks for missing texts, decides on the mark and
 * then asks for layout. The mark is two views, a translucent mask and an icon, which showMark
 * switches together so that neither shows alone.
 */
#include "content/YQDetailRelatedArticleCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQDetailRelatedArticleCell::YQDetailRelatedArticleCell(platform::TableViewCellStyle style,
                                                       std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      coverView_(std::make_shared<platform::ImageView>()),
      titleLabel_(YQDetailRowKit::label(13, 0x1A1A1A)),
      authorLabel_(YQDetailRowKit::label(11, 0x808080)),
      coverMaskView_(std::make_shared<platform::View>()),
      mediaTypeView_(
          std::make_shared<platform::ImageView>(platform::Image::named("public-video"))) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  // Order matters: later views lie on top, so the mask covers the picture and the icon stays above
  // the mask.
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           coverView_, titleLabel_, authorLabel_, coverMaskView_, mediaTypeView_}) {
    contentView()->addSubview(view);
  }
}

void YQDetailRelatedArticleCell::showMark(bool shown) {
  coverMaskView_->setHidden(!shown);
  mediaTypeView_->setHidden(!shown);
}

void YQDetailRelatedArticleCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  titleLabel_->setText(model && model->title ? *model->title : "  ");
  authorLabel_->setText(model && model->user_name ? *model->user_name : " ");
  platform::ImageLoader::shared().setImage(
      coverView_, YQDetailRowKit::address(model ? model->cover_thumb : std::nullopt),
      platform::Image::named("reader-club-image-placeholder"));
  const auto type = model ? model->content_type : std::nullopt;
  // Type "2" gets the video icon and "3" the audio icon; any other type, or none, hides the mark
  // and leaves the icon image as it was.
  if (type == "2" || type == "3") {
    mediaTypeView_->setImage(platform::Image::named(type == "2" ? "public-video" : "public-audio"));
    showMark(true);
  } else {
    showMark(false);
  }
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailRelatedArticleCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  titleLabel_->setText("");
  // Back to the state of a new row, where the mark is visible; updateWithModel decides again.
  showMark(true);
}

void YQDetailRelatedArticleCell::updateConstraints() {
  coverView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{50, 50});
  });
  auto cover = coverView_;
  titleLabel_->updateConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(cover->rightAnchor()).offset(10);
    make.right().equalTo(-10);
  });
  authorLabel_->updateConstraints([cover](platform::ConstraintMaker& make) {
    make.left().equalTo(cover->rightAnchor()).offset(10);
    // Title and author share the cover's height: the title starts at its top, 10, and the author
    // ends at its bottom, 60.
    make.bottom().equalTo(cover->bottomAnchor());
  });
  coverMaskView_->updateConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  auto mask = coverMaskView_;
  mediaTypeView_->updateConstraints([mask](platform::ConstraintMaker& make) {
    make.center().equalTo(mask);
    make.size().equalTo(platform::Size{18, 18});
  });
}

void YQDetailRelatedArticleCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Uses the width the layout gave the label, not one worked out from the screen, so the margins
  // above can change without touching this.
  titleLabel_->setPreferredMaxLayoutWidth(titleLabel_->frame().width());
}
