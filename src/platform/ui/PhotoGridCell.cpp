/*
 * Builds a grid cell once from its asset, as a picture or as a title on a dark ground, and lays a
 * number badge over it. The constructor settles which of the two it is; afterwards setPlace()
 * changes only the selection and the badge, and layoutSubviews() places the parts.
 */
#include "platform/ui/PhotoGridCell.h"

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextStyle.h"

namespace platform {

namespace {
constexpr double kBadgeSide = 22;
constexpr double kBadgeInset = 4;
}  // namespace

PhotoGridCell::PhotoGridCell(const PhotoAsset& asset)
    : photo_(std::make_shared<ImageView>()), badge_(std::make_shared<Label>()) {
  setName(asset.localIdentifier);
  setClipsToBounds(true);
  // Only image assets are read; another kind, or a file that yields no picture, takes the title
  // branch.
  auto picture = asset.mediaType == PhotoAsset::Kind::Image ? Image::fromFile(asset.file) : nullptr;
  if (picture) {
    photo_->setImage(picture);
    photo_->setContentMode(ContentMode::ScaleAspectFill);
    photo_->setClipsToBounds(true);
    addSubview(photo_);
  } else {
    // No picture to show: the file's name, readable on a dark cell.
    setBackgroundColor(Color::rgb(51, 51, 51));
    setTitle(asset.localIdentifier);
    setTitleColor(Color::white());
    titleLabel()->setFont(Font::system(11));
    titleLabel()->setNumberOfLines(3);
    titleLabel()->setLineBreakMode(LineBreakMode::CharWrap);
  }
  badge_->setFont(Font::system(13));
  badge_->setTextColor(Color::white());
  badge_->setTextAlignment(TextAlignment::Center);
  badge_->setBackgroundColor(Color::rgb(0, 122, 255));
  // Half the side as radius makes the square badge a circle.
  badge_->layer().setCornerRadius(kBadgeSide / 2);
  badge_->setClipsToBounds(true);
  badge_->setHidden(true);
  // Added after the picture, so that it lies on top.
  addSubview(badge_);
}

void PhotoGridCell::setPlace(std::optional<int> place) {
  // Selection and badge change together: no place deselects the cell, hides the badge and empties
  // its text.
  setSelected(place.has_value());
  badge_->setHidden(!place);
  badge_->setText(place ? std::to_string(*place) : std::string());
}

void PhotoGridCell::layoutSubviews() {
  Button::layoutSubviews();
  const Rect box = bounds();
  photo_->setFrame(box);
  // In a cell 100 wide the badge starts at x 100 - 22 - 4 = 74, y 4.
  badge_->setFrame(
      {{box.width() - kBadgeSide - kBadgeInset, kBadgeInset}, {kBadgeSide, kBadgeSide}});
}

}  // namespace platform
