/*
 * Builds a tile whose size follows its icon: the title hangs under the icon and takes its width.
 * Setting the icon renews the size constraint and lays out at once, while setting the title only
 * changes the text.
 */
#include "bookshelf/YQBookshelfDetailServiceCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"

YQBookshelfDetailServiceCell::YQBookshelfDetailServiceCell()
    : iconView_(std::make_shared<platform::ImageView>()),
      titleLabel_(std::make_shared<platform::Label>()) {
  titleLabel_->setText("  ");
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  titleLabel_->setFont(yq_content());
  titleLabel_->setTextColor(yq_contentColor());
  contentView()->addSubview(iconView_);
  contentView()->addSubview(titleLabel_);
  iconView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(22);
    make.centerX().equalTo(0);
    make.size().equalTo(platform::Size{});
  });
  auto icon = iconView_;
  titleLabel_->makeConstraints([icon](platform::ConstraintMaker& make) {
    make.top().equalTo(icon->bottomAnchor()).offset(15);
    make.left().equalTo(icon->leftAnchor());
    make.right().equalTo(icon->rightAnchor());
    // Together with the icon's top this fixes the tile's height: a 40 high icon gives 22 + 40 + 15
    // + 23 = 100 plus the title's height.
    make.bottom().equalTo(-23);
  });
}

void YQBookshelfDetailServiceCell::setIconImage(platform::ImagePtr image) {
  iconImage_ = std::move(image);
  // Without an image the view is cleared and gets the default size.
  iconView_->setImage(iconImage_);
  // At the image's own size, which the title hangs from.
  const auto size = iconImage_ ? iconImage_->size() : platform::Size{};
  iconView_->remakeConstraints([size](platform::ConstraintMaker& make) {
    make.top().equalTo(22);
    make.centerX().equalTo(0);
    make.size().equalTo(size);
  });
  setNeedsLayout();
  layoutIfNeeded();
}

void YQBookshelfDetailServiceCell::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  // A missing title shows as empty text, while title() still reports it as missing.
  titleLabel_->setText(title_.value_or(""));
}
