/*
 * Adds a shelf strip under each row of a flow layout. Preparation walks the sections from top to
 * bottom, repeating the flow layout's vertical arithmetic, and stores one frame per row in
 * shelfRects_. The attribute queries take cells and headers from the base class and shelves from
 * that map, so their shelves are those of the last preparation.
 */
#include "bookshelf/YQBookshelfGridLayout.h"

#include <cmath>

#include "bookshelf/YQBookshelfView.h"

using platform::CollectionViewLayoutAttributes;
using platform::IndexPath;

YQBookshelfGridLayout::YQBookshelfGridLayout() {
  setScrollDirection(platform::CollectionScrollDirection::Vertical);
  setSectionInset({4, 18, 14, 18});
  setMinimumInteritemSpacing(10);
  setMinimumLineSpacing(20);
  registerDecorationClass<YQBookshelfView>(YQBookshelfView::kind());
}

void YQBookshelfGridLayout::prepareLayout() {
  // Goes first, because the content width read below is a result of the base preparation.
  CollectionViewFlowLayout::prepareLayout();
  std::map<IndexPath, platform::Rect> shelves;
  auto collection = collectionView();
  if (!collection) {
    // With no collection there are no rows to count, and frames of an earlier preparation must not
    // linger.
    shelfRects_.clear();
    return;
  }
  const auto inset = sectionInset();
  const float width = static_cast<float>(collectionViewContentSize().width);
  // A row of n items has n - 1 gaps, so one gap is added to the free width before dividing. Width
  // 320, insets 18 and items 90 wide give (320 - 36 + 10) / (90 + 10) = 2.94, so two a row.
  const float spacing = static_cast<float>(minimumInteritemSpacing());
  // Single precision, so the count matches the phone's at the widths where it is close.
  const float perRow = std::floor(
      (width - static_cast<float>(inset.left) - static_cast<float>(inset.right) + spacing) /
      (static_cast<float>(itemSize().width) + spacing));
  double y = 0;
  const int sections = collection->numberOfSections();
  for (int section = 0; section < sections; ++section) {
    y += headerReferenceSize().height + inset.top;
    const int items = collection->numberOfItemsInSection(section);
    // Seven items at three a row make three rows. A count of zero, from items wider than the room,
    // gives no shelves instead of a division by zero.
    const int rows =
        perRow > 0 ? static_cast<int>(std::ceil(static_cast<float>(items) / perRow)) : 0;
    for (int row = 0; row < rows; ++row) {
      // Moving past the books first puts the shelf's top on their bottom edge.
      y += itemSize().height;
      shelves[IndexPath::forItem(row, section)] = {
          kShelfInset, y, static_cast<double>(width) - 2 * kShelfInset, kShelfHeight};
      // The gap belongs between rows only; after the last one the bottom inset follows.
      if (row + 1 < rows) y += minimumLineSpacing();
    }
    y += inset.bottom + footerReferenceSize().height;
  }
  shelfRects_ = std::move(shelves);
}

std::optional<CollectionViewLayoutAttributes> YQBookshelfGridLayout::shelfAttributes(
    const IndexPath& indexPath, const platform::Rect& frame) const {
  auto shelf =
      CollectionViewLayoutAttributes::forDecorationView(YQBookshelfView::kind(), indexPath);
  shelf.frame = frame;
  shelf.zIndex = 0;
  return shelf;
}

std::vector<CollectionViewLayoutAttributes>
YQBookshelfGridLayout::layoutAttributesForElementsInRect(const platform::Rect& rect) {
  auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
  for (auto& attributes : all) attributes.zIndex = 1;
  for (const auto& [indexPath, frame] : shelfRects_) {
    if (!frame.intersection(rect).isEmpty()) all.push_back(*shelfAttributes(indexPath, frame));
  }
  return all;
}

std::optional<CollectionViewLayoutAttributes>
YQBookshelfGridLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
  auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
  if (attributes) attributes->zIndex = 1;
  return attributes;
}

std::optional<CollectionViewLayoutAttributes>
YQBookshelfGridLayout::layoutAttributesForDecorationViewOfKind(const std::string& kind,
                                                               const IndexPath& indexPath) {
  auto found = shelfRects_.find(indexPath);
  // A row that has no shelf, or another decoration kind, gets no attributes.
  if (kind != YQBookshelfView::kind() || found == shelfRects_.end()) return std::nullopt;
  return shelfAttributes(indexPath, found->second);
}
