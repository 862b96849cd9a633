/*
 * Keeps a row of photo tiles in step with its asset list. A list that differs makes setAssets
 * discard the old tiles and build new ones, and updateConstraints then places them in a grid below
 * the text entry's bottom strip. Taps only leave through addPhotoAction and didSelectPhotoAtIndex;
 * the grid changes when the owner hands in another list.
 */
#include "publish/YQWriteRecordTextAndPhotoCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQWriteRecordTextAndPhotoCell::YQWriteRecordTextAndPhotoCell()
    : YQWriteRecordTextEntryCell(109, true),
      addButton_(platform::Button::make()),
      addLabel_(std::make_shared<platform::Label>()) {
  addButton_->setImage(platform::Image::named("write-record-add-photo"));
  addButton_->layer().setBorderWidth(1);
  addButton_->layer().setBorderColor(platform::Color::rgb(217, 217, 217));
  addButton_->setName("添加照片按钮");
  addButton_->addTarget(
      [this](platform::Control&) {
        if (addPhotoAction) addPhotoAction();
      },
      platform::ControlEventTouchUpInside);
  addLabel_->setText("添加照片");
  addLabel_->setFont(platform::Font::system(17));
  addLabel_->setTextColor(platform::Color::rgb(77, 77, 77));
  setupImageViews();
}

// The 60 points are a margin of 12 at both edges and three gaps of 12 between four tiles. At a
// width of 375 a side is 78.75.
double YQWriteRecordTextAndPhotoCell::tileSide() {
  return (platform::Display::main().size().width - 60) / 4;
}

void YQWriteRecordTextAndPhotoCell::setAssets(const std::vector<platform::PhotoAsset>& assets) {
  if (assets == assets_) return;
  assets_ = assets;
  setupImageViews();
}

void YQWriteRecordTextAndPhotoCell::setupImageViews() {
  for (auto& tile : imageViews_) tile->removeFromSuperview();
  imageViews_.clear();
  addButton_->removeFromSuperview();
  addLabel_->removeFromSuperview();
  // Assets past the ninth stay in assets_ but get no tile.
  for (int i = 0; i < static_cast<int>(assets_.size()) && i < kMaxPhotos; ++i) {
    auto tile = std::make_shared<platform::ImageView>();
    tile->setTag(i);
    tile->setName("照片" + std::to_string(i + 1));
    tile->setUserInteractionEnabled(true);
    // The index is fixed when the tile is built. It stays right because a changed list rebuilds
    // the whole grid.
    tile->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this, i](platform::GestureRecognizer&) { tapped(i); }));
    // A thumbnail a little larger than the tile, never the full picture.
    if (auto picture = platform::Image::fromFile(assets_[i].file)) {
      const double thumb = (platform::Display::main().size().width - 50) / 4;
      tile->setImage(picture->resized({thumb, thumb}));
    }
    contentView()->addSubview(tile);
    imageViews_.push_back(tile);
  }
  // Nine tiles fill the grid, so the add button stays out. The label shows only beside an add
  // button that stands alone.
  if (imageViews_.size() < static_cast<std::size_t>(kMaxPhotos)) {
    contentView()->addSubview(addButton_);
    if (imageViews_.empty()) contentView()->addSubview(addLabel_);
  }
  setNeedsUpdateConstraints();
  // Not while the row is being made: it is laid out once it is owned.
  if (!weak_from_this().expired()) layoutIfNeeded();
}

// Constraints are remade, not added, because the add button moves to another slot as the number of
// tiles changes.
void YQWriteRecordTextAndPhotoCell::updateConstraints() {
  const double side = tileSide();
  auto content = contentView();
  auto strip = bottomPadingView();
  std::vector<std::shared_ptr<platform::View>> placed(imageViews_.begin(), imageViews_.end());
  if (addButton_->superview()) placed.push_back(addButton_);
  for (std::size_t p = 0; p < placed.size(); ++p) {
    // With a side of 78.75, p = 5 falls in the second column of the second line: left and top are
    // both 12 + 90.75 = 102.75.
    const double left = 12 + static_cast<double>(p % 4) * (side + 12);
    const double top = 12 + static_cast<double>(p / 4) * (side + 12);
    const bool last = p + 1 == placed.size();
    placed[p]->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(content).offset(left);
      make.top().equalTo(strip->bottomAnchor()).offset(top);
      make.width().height().equalTo(side);
      // The last view stands in the lowest line, so tying it alone to the bottom lets the row's
      // fitted height follow the number of lines.
      if (last) make.bottom().lessThanOrEqualTo(content).offset(-12);
    });
  }
  if (addLabel_->superview()) {
    addLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(addButton_->rightAnchor()).offset(7);
      make.centerY().equalTo(addButton_);
    });
  }
  YQWriteRecordTextEntryCell::updateConstraints();
}

void YQWriteRecordTextAndPhotoCell::tapped(int tag) {
  if (tag < static_cast<int>(imageViews_.size()) && didSelectPhotoAtIndex) {
    didSelectPhotoAtIndex(tag);
  }
}
