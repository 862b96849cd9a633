/*
 * Places the lyric lines through the flow layout and then sets their opacity and depth by their
 * distance from the visible middle. Each change of bounds invalidates the layout, so this is
 * worked out anew while the list scrolls. When a drag ends, the resting offset is moved to centre
 * the nearest line.
 */
#include "player/YQMusicPlayerLrcLayout.h"

#include <cmath>
#include <limits>

using platform::CollectionViewLayoutAttributes;
using platform::Point;
using platform::Rect;

namespace {

// Far enough to hold any content.
const Rect kEverything{-1e9, -1e9, 2e9, 2e9};

}  // namespace

YQMusicPlayerLrcLayout::YQMusicPlayerLrcLayout() {
  setScrollDirection(platform::CollectionScrollDirection::Vertical);
  setSectionInset({10, 0, 10, 0});
  // With full-width lines this does not part the rows; it widens the bright zone in highlight().
  setMinimumInteritemSpacing(10);
  setMinimumLineSpacing(0);
}

void YQMusicPlayerLrcLayout::highlight(CollectionViewLayoutAttributes& attributes) const {
  auto collection = collectionView();
  if (!collection) return;
  // The content offset gives the visible part in content coordinates, the same ones as the line
  // centres.
  const Rect visible{collection->contentOffset(), collection->bounds().size};
  const double distance = std::abs(attributes.center().y - visible.midY());
  // Half the gap and item height: the line at the middle, or two that share it.
  if (distance < (minimumInteritemSpacing() + itemSize().height) / 2) {
    attributes.alpha = 1;
    attributes.zIndex = kFrontZIndex;
  } else {
    attributes.alpha = kDimmedAlpha;
    attributes.zIndex = -kFrontZIndex;
  }
}

std::vector<CollectionViewLayoutAttributes>
YQMusicPlayerLrcLayout::layoutAttributesForElementsInRect(const Rect&) {
  auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(kEverything);
  for (auto& attributes : all) {
    if (attributes.category == platform::CollectionElementCategory::Cell) highlight(attributes);
  }
  return all;
}

std::optional<CollectionViewLayoutAttributes>
YQMusicPlayerLrcLayout::layoutAttributesForItemAtIndexPath(const platform::IndexPath& indexPath) {
  auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
  if (attributes) highlight(*attributes);
  return attributes;
}

// Opacity depends on the offset; without this, lines would keep the look of their earlier position
// while scrolling.
bool YQMusicPlayerLrcLayout::shouldInvalidateLayoutForBoundsChange(const Rect&) { return true; }

// Looks for the line nearest the middle of the proposed area. With an offset of 100 and a height
// of 400 the middle is 300; centres at 296 and 340 give -4 and 40, so the list rests at 96.
Point YQMusicPlayerLrcLayout::targetContentOffsetForProposedContentOffset(Point proposed, Point) {
  auto collection = collectionView();
  if (!collection) return proposed;
  const auto size = collection->bounds().size;
  const Rect area{0, proposed.y, size.width, size.height};
  const double middle = proposed.y + size.height / 2;
  double best = std::numeric_limits<double>::max();
  for (const auto& attributes : CollectionViewFlowLayout::layoutAttributesForElementsInRect(area)) {
    if (attributes.category != platform::CollectionElementCategory::Cell) continue;
    const double distance = attributes.center().y - middle;
    // The sign is kept, as it tells which way to move the offset.
    if (std::abs(distance) < std::abs(best)) best = distance;
  }
  // No line lies in the area, so there is nothing to centre.
  if (best == std::numeric_limits<double>::max()) return proposed;
  return {proposed.x, proposed.y + best};
}
