#include "user/YQUserFavoriteCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "records/YQFavoriteModel.h"

using platform::Image;

namespace {
constexpr const char* kPlaceholder = "classroom-channel-default";
}

YQUserFavoriteCell::YQUserFavoriteCell(platform::TableViewCellStyle, std::string identifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(identifier)) {
  coverView_ = std::make_shared<platform::ImageView>();
  coverMaskView_ = std::make_shared<platform::View>();
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  mediaTypeView_ = std::make_shared<platform::ImageView>();
  titleLabel_ = std::make_shared<platform::Label>();
  titleLabel_->setFont(platform::Font::system(13.5));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(3);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  authorLabel_ = std::make_shared<platform::Label>();
  authorLabel_->setFont(platform::Font::system(12));
  authorLabel_->setTextColor(yq_contentColor());
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{
           coverView_, coverMaskView_, mediaTypeView_, titleLabel_, authorLabel_}) {
    contentView()->addSubview(view);
  }
}

void YQUserFavoriteCell::updateConstraints() {
  if (!constrained_) {
    constrained_ = true;
    auto cover = coverView_;
    coverView_->makeConstraints([](platform::ConstraintMaker& make) {
      make.top().equalTo(9);
      make.left().equalTo(10);
      make.size().equalTo(platform::Size{70, 70});
    });
    coverMaskView_->makeConstraints(
        [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
    mediaTypeView_->makeConstraints(
        [cover](platform::ConstraintMaker& make) { make.center().equalTo(cover); });
    titleLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
      make.top().equalTo(13);
      make.left().equalTo(cover->rightAnchor()).offset(7);
      make.right().equalTo(-10);
    });
    authorLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
      make.left().equalTo(cover->rightAnchor()).offset(7);
      make.bottom().equalTo(cover->bottomAnchor()).offset(-1);
    });
  }
  TableViewCell::updateConstraints();
}

void YQUserFavoriteCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  coverMaskView_->setHidden(false);
}

void YQUserFavoriteCell::clear() {
  platform::ImageLoader::shared().setImage(coverView_, std::nullopt, Image::named(kPlaceholder));
  mediaTypeView_->setImage(nullptr);
  coverMaskView_->setHidden(true);
  titleLabel_->setText("");
  authorLabel_->setText("");
}

void YQUserFavoriteCell::updateWithModel(const YQFavoriteModel& record) {
  if (!record.hasUsableCollectionId()) {
    clear();
    return;
  }
  platform::ImageLoader::shared().setImage(coverView_, record.cover_thumb,
                                           Image::named(kPlaceholder));
  if (record.content_type == "3") {
    mediaTypeView_->setImage(Image::named("user-offline-audio"));
  } else if (record.content_type == "2") {
    mediaTypeView_->setImage(Image::named("user-offline-video"));
  } else {
    mediaTypeView_->setImage(nullptr);
    coverMaskView_->setHidden(true);
  }
  titleLabel_->setText(record.title.value_or("   "));
  authorLabel_->setText(record.user_name.value_or("  "));
  setNeedsUpdateConstraints();
}
