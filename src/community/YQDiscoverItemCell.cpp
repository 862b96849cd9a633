#include "community/YQDiscoverItemCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQDiscoverItemCell::YQDiscoverItemCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
  contentView()->addSubview(avatarView());
  contentView()->addSubview(badgeView());
  textLabel()->setFont(platform::Font::system(17));
  textLabel()->setTextColor(platform::Color::rgb(26, 26, 26));
  setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::ImageView>& YQDiscoverItemCell::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    avatarView_->layer().setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
  }
  return avatarView_;
}

const std::shared_ptr<platform::View>& YQDiscoverItemCell::badgeView() {
  if (!badgeView_) {
    badgeView_ = std::make_shared<platform::View>();
    badgeView_->setBackgroundColor(yq_themeColor());
    badgeView_->layer().setCornerRadius(kBadgeSide / 2);
    badgeView_->setClipsToBounds(true);
    badgeView_->setHidden(true);
  }
  return badgeView_;
}

void YQDiscoverItemCell::updateWithAvatarUrl(const std::optional<std::string>& url, bool unread) {
  if (url) {
    platform::ImageLoader::shared().setImage(avatarView(), url,
                                             platform::Image::named("user-default-avatar"));
    badgeView()->setHidden(!unread);
  } else {
    platform::ImageLoader::shared().cancel(*avatarView());
    avatarView()->setImage(nullptr);
    badgeView()->setHidden(true);
  }
  setNeedsDisplay();
}

void YQDiscoverItemCell::updateConstraints() {
  auto content = contentView();
  avatarView()->updateConstraints([content](platform::ConstraintMaker& make) {
    make.size().equalTo(platform::Size{kAvatarSide, kAvatarSide});
    make.centerY().equalTo(content->centerYAnchor());
    make.right().equalTo(content->rightAnchor()).offset(-10);
  });
  auto avatar = avatarView();
  badgeView()->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.size().equalTo(platform::Size{kBadgeSide, kBadgeSide});
    make.top().equalTo(avatar->topAnchor()).offset(1);
    make.left().equalTo(avatar->rightAnchor()).offset(-5);
  });
  TableViewCell::updateConstraints();
}

// The platform clears backgrounds while a row is highlighted: the dot stays red.
void YQDiscoverItemCell::setSelected(bool selected, bool animated) {
  TableViewCell::setSelected(selected, animated);
  badgeView()->setBackgroundColor(yq_themeColor());
}

void YQDiscoverItemCell::setHighlighted(bool highlighted, bool animated) {
  TableViewCell::setHighlighted(highlighted, animated);
  badgeView()->setBackgroundColor(yq_themeColor());
}

void YQDiscoverItemCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  badgeView()->setHidden(true);
}
