#include "platform/ui/PhotoGridView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace platform {

void PhotoGridView::show(std::vector<PhotoAsset> assets,
                         std::function<void(const PhotoAsset&)> tapped) {
  for (const auto& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
  assets_ = std::move(assets);
  for (const auto& asset : assets_) {
    auto cell = Button::make();
    cell->setName(asset.localIdentifier);
    cell->setTitle(asset.localIdentifier);
    if (asset.mediaType == PhotoAsset::Kind::Image) {
      if (auto picture = Image::fromFile(asset.file)) cell->setImage(picture);
    }
    cell->addTarget(
        [tapped, asset](Control&) {
          if (tapped) tapped(asset);
        },
        ControlEventTouchUpInside);
    addSubview(cell);
    cells_.push_back(cell);
  }
  layoutSubviews();
}

void PhotoGridView::markChosen(const std::vector<PhotoAsset>& chosen) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const auto place = std::find(chosen.begin(), chosen.end(), assets_[i]);
    const bool isChosen = place != chosen.end();
    cells_[i]->setSelected(isChosen);
    cells_[i]->setTitle(isChosen ? assets_[i].localIdentifier + " ✓" +
                                       std::to_string(place - chosen.begin() + 1)
                                 : assets_[i].localIdentifier);
  }
}

std::shared_ptr<Button> PhotoGridView::cellOf(const std::string& localIdentifier) const {
  for (std::size_t i = 0; i < assets_.size(); ++i) {
    if (assets_[i].localIdentifier == localIdentifier) return cells_[i];
  }
  return nullptr;
}

void PhotoGridView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const double width = bounds().size.width;
  const double side = width > 0 ? width / kColumns : 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const auto column = static_cast<double>(i % kColumns);
    const auto row = static_cast<double>(i / kColumns);
    cells_[i]->setFrame({{column * side + 1, row * side + 1}, {side - 2, side - 2}});
  }
  const auto rows = static_cast<double>((cells_.size() + kColumns - 1) / kColumns);
  setContentSize({width, rows * side});
}

}  // namespace platform
