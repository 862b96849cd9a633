/*
 * Turns a list of assets into cells laid out in rows of kColumns. Still images get their cells at
 * once, while each movie waits for the library's probe, whose answer adds the cell at the movie's
 * original position. listed_ and cellOfListed_ share one index; assets_ and cells_ are the same
 * lists without the entries that have no cell yet, and share another.
 */
#include "platform/ui/PhotoGridView.h"

#include <algorithm>
#include <optional>

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhotoGridCell.h"

namespace platform {

void PhotoGridView::show(std::vector<PhotoAsset> assets,
                         std::function<void(const PhotoAsset&)> tapped) {
  for (const auto& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
  assets_.clear();
  chosen_.clear();
  listed_ = std::move(assets);
  cellOfListed_.assign(listed_.size(), nullptr);
  // Set before any cell is made, because addCell() copies it into the cell's tap handler.
  tapped_ = std::move(tapped);
  const int shown = ++shown_;
  std::weak_ptr<View> weak = weak_from_this();
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    if (listed_[i].mediaType != PhotoAsset::Kind::Video) {
      addCell(i);
      continue;
    }
    PhotoLibrary::shared().probeMovie(
        listed_[i], [weak, shown, i](const std::optional<PhotoAsset>& movie) {
          auto self = std::static_pointer_cast<PhotoGridView>(weak.lock());
          // Without this check, `i` from an earlier list could name a different asset or lie past
          // the end of the new one.
          if (!self || self->shown_ != shown || !movie) return;
          self->listed_[i] = *movie;
          self->addCell(i);
          // The new cell has no badge yet, and cells after it have moved up an index, so marks and
          // frames are both redone.
          self->markChosen(self->chosen_);
          self->layoutSubviews();
        });
  }
  layoutSubviews();
}

void PhotoGridView::addCell(std::size_t index) {
  const auto& asset = listed_[index];
  auto cell = std::make_shared<PhotoGridCell>(asset);
  cell->addTarget(
      [tapped = tapped_, asset](Control&) {
        if (tapped) tapped(asset);
      },
      ControlEventTouchUpInside);
  addSubview(cell);
  cellOfListed_[index] = cell;
  // Rebuilt from the full list rather than appended to, so a movie answering late still lands in
  // its order.
  assets_.clear();
  cells_.clear();
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    if (!cellOfListed_[i]) continue;
    assets_.push_back(listed_[i]);
    cells_.push_back(cellOfListed_[i]);
  }
}

void PhotoGridView::markChosen(const std::vector<PhotoAsset>& chosen) {
  // The probe callback passes chosen_ itself; the assignment then leaves it as it was.
  chosen_ = chosen;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const auto place = std::find(chosen.begin(), chosen.end(), assets_[i]);
    cells_[i]->setPlace(place != chosen.end()
                            ? std::optional<int>(static_cast<int>(place - chosen.begin()) + 1)
                            : std::nullopt);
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
    // At width 400 a side is 100: cell 5 is in column 1, row 1, so it sits at 101, 101 and is 98
    // square, leaving 2 points between neighbours.
    cells_[i]->setFrame({{column * side + 1, row * side + 1}, {side - 2, side - 2}});
  }
  // Rounds up: 5 cells give (5 + 3) / 4 = 2 rows, and none give 0.
  const auto rows = static_cast<double>((cells_.size() + kColumns - 1) / kColumns);
  setContentSize({width, rows * side});
}

}  // namespace platform
