#include "community/YQMessageBaseCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

namespace {
const platform::Color kMessageNameColor = platform::Color::rgb(65, 159, 225);
const platform::Color kVeilColor = platform::Color::black().withAlpha(0.4);
const platform::Color kTextSquareColor = platform::Color::rgb(235, 235, 235);
// A summary over the darkened cover of a content of an unknown kind: the theme's dark grey
// there could not be read.
const platform::Color kTextOnVeilColor = platform::Color::white();
}  // namespace

YQMessageBaseCell::YQMessageBaseCell(platform::TableViewCellStyle style,
                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  contentView()->addSubview(avatarView());
  contentView()->addSubview(nameLabel());
  contentView()->addSubview(dateLabel());
  contentView()->addSubview(coverView());
  contentView()->addSubview(coverMaskView());
  coverMaskView()->addSubview(mediaTypeView());
  coverMaskView()->addSubview(coverLabel());
}

const std::shared_ptr<platform::ImageView>& YQMessageBaseCell::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    avatarView_->layer().setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
  }
  return avatarView_;
}

const std::shared_ptr<platform::Label>& YQMessageBaseCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<platform::Label>();
    nameLabel_->setFont(platform::Font::system(13));
    nameLabel_->setTextColor(kMessageNameColor);
  }
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQMessageBaseCell::dateLabel() {
  if (!dateLabel_) {
    dateLabel_ = std::make_shared<platform::Label>();
    dateLabel_->setFont(platform::Font::system(11));
    dateLabel_->setTextColor(yq_contentColor());
  }
  return dateLabel_;
}

const std::shared_ptr<platform::ImageView>& YQMessageBaseCell::coverView() {
  if (!coverView_) coverView_ = std::make_shared<platform::ImageView>();
  return coverView_;
}

const std::shared_ptr<platform::View>& YQMessageBaseCell::coverMaskView() {
  if (!coverMaskView_) {
    coverMaskView_ = std::make_shared<platform::View>();
    coverMaskView_->setBackgroundColor(kVeilColor);
  }
  return coverMaskView_;
}

const std::shared_ptr<platform::ImageView>& YQMessageBaseCell::mediaTypeView() {
  if (!mediaTypeView_) {
    mediaTypeView_ = std::make_shared<platform::ImageView>(platform::Image::named("message-video"));
  }
  return mediaTypeView_;
}

const std::shared_ptr<platform::Label>& YQMessageBaseCell::coverLabel() {
  if (!coverLabel_) {
    coverLabel_ = std::make_shared<platform::Label>();
    coverLabel_->setFont(platform::Font::system(13));
    coverLabel_->setTextColor(yq_contentColor());
    coverLabel_->setNumberOfLines(4);
    coverLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
    coverLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return coverLabel_;
}

void YQMessageBaseCell::fillShared(const YQMessageModel& model) {
  platform::ImageLoader::shared().setImage(avatarView(), model.fromUserAvatarThumbUrl,
                                           platform::Image::named("user-default-avatar"));
  nameLabel()->setText(model.fromUserName.value_or(""));
  dateLabel()->setText(model.create_at.value_or(""));
  const std::string type = model.content_type.value_or("");
  if (type == "5") {
    coverView()->setHidden(true);
    mediaTypeView()->setHidden(true);
    coverLabel()->setHidden(false);
    coverMaskView()->setBackgroundColor(kTextSquareColor);
  }
  platform::ImageLoader::shared().setImage(coverView(), model.cover_thumb,
                                           platform::Image::named("reader-club-image-placeholder"));
  if (type == "1" || type == "4") {
    coverMaskView()->setHidden(true);
    mediaTypeView()->setHidden(true);
  } else if (type == "2" || type == "3") {
    coverMaskView()->setBackgroundColor(kVeilColor);
    mediaTypeView()->setHidden(false);
    mediaTypeView()->setImage(
        platform::Image::named(type == "2" ? "message-video" : "message-audio"));
    coverLabel()->setText("");
  } else if (type == "5") {
    coverLabel()->setTextColor(yq_contentColor());
    coverLabel()->setText(model.summary.value_or(""));
  } else {
    // An unknown type keeps whatever badge image the row had.
    coverMaskView()->setBackgroundColor(kVeilColor);
    mediaTypeView()->setHidden(false);
    coverLabel()->setTextColor(kTextOnVeilColor);
    coverLabel()->setText(model.summary.value_or(""));
  }
}

void YQMessageBaseCell::layoutShared(const std::shared_ptr<platform::View>& middle) {
  auto avatar = avatarView();
  auto cover = coverView();
  avatar->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(14);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{kAvatarSide, kAvatarSide});
  });
  nameLabel()->updateConstraints([avatar, cover](platform::ConstraintMaker& make) {
    make.top().equalTo(14);
    make.left().equalTo(avatar->rightAnchor()).offset(13);
    make.right().equalTo(cover->leftAnchor()).offset(-17);
  });
  auto name = nameLabel();
  middle->updateConstraints([avatar, name](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(6);
    make.left().equalTo(avatar->rightAnchor()).offset(13);
  });
  dateLabel()->updateConstraints([avatar, middle](platform::ConstraintMaker& make) {
    make.top().equalTo(middle->bottomAnchor()).offset(9);
    make.left().equalTo(avatar->rightAnchor()).offset(13);
    // At most: a row a little taller than its content (its height is rounded up, and a line
    // added) keeps the room below the date instead of stretching one of the texts.
    make.bottom().lessThanOrEqualTo(-10);
  });
  cover->updateConstraints([](platform::ConstraintMaker& make) {
    make.centerY().equalTo(0);
    make.right().equalTo(-10);
    make.size().equalTo(platform::Size{kCoverSide, kCoverSide});
  });
  coverMaskView()->updateConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  // The badge's square is its images' own: a row reused without a badge image (an unknown type)
  // lays out as one with it.
  mediaTypeView()->updateConstraints([](platform::ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
    make.size().equalTo(platform::Size{kBadgeSide, kBadgeSide});
  });
  coverLabel()->updateConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
}

// Every part of the square shows again; no text or badge of an earlier message stays.
void YQMessageBaseCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  coverView()->setHidden(false);
  coverMaskView()->setHidden(false);
  coverLabel()->setHidden(false);
  mediaTypeView()->setHidden(false);
  mediaTypeView()->setImage(nullptr);
  coverMaskView()->setBackgroundColor(kVeilColor);
  coverLabel()->setTextColor(yq_contentColor());
  coverLabel()->setText("");
}
