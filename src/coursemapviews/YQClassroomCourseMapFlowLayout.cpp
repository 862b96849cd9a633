/*
 * Stacks full-width map strips without gaps and sizes each one from its picture. Size helpers turn
 * a picture address into a strip size and give the footer size. The attribute overrides take the
 * base layout's positions and add a stacking order by item index. The rect query is built from
 * those same overrides, so both routes give equal attributes.
 */
#include "coursemapviews/YQClassroomCourseMapFlowLayout.h"

#include <cmath>

#include "foundation/YQTool.h"
#include "platform/ui/Display.h"

using platform::CollectionViewLayoutAttributes;
using platform::IndexPath;

YQClassroomCourseMapFlowLayout::YQClassroomCourseMapFlowLayout() {
  setScrollDirection(platform::CollectionScrollDirection::Vertical);
  setSectionInset({0, 0, 0, 0});
  setMinimumLineSpacing(0);
  setMinimumInteritemSpacing(0);
}

platform::Size YQClassroomCourseMapFlowLayout::itemSize(
    const std::optional<std::string>& backgroundAddress, bool demonstration) {
  const double width = platform::Display::main().size().width;
  // The demonstration strip has a fixed 750 to 450 shape: a 375 wide screen gives a height of 225.
  if (demonstration) return {width, width / (750.0 / 450.0)};
  auto pixels = YQTool::imageSizeFromURL(backgroundAddress.value_or(""));
  if (pixels.height <= 0 || pixels.width <= 0) return {0, 0};
  // Keeps the picture's proportions: 750 by 1500 pixels on a 375 wide screen gives 375 / 0.5 =
  // 750. Unusable sizes, and a ratio so small that the division overflows, end as a zero size.
  double height = width / (pixels.width / pixels.height);
  if (!std::isfinite(height)) return {0, 0};
  return {width, height};
}

platform::Size YQClassroomCourseMapFlowLayout::footerSize() {
  return {platform::Display::main().size().width, kFooterHeight};
}

std::vector<CollectionViewLayoutAttributes>
YQClassroomCourseMapFlowLayout::layoutAttributesForElementsInRect(const platform::Rect&) {
  // The rect is ignored and attributes for all items are returned, so the work grows with the
  // whole map.
  std::vector<CollectionViewLayoutAttributes> all;
  auto collection = collectionView();
  if (!collection) return all;
  const int sections = collection->numberOfSections();
  for (int section = 0; section < sections; ++section) {
    const int items = collection->numberOfItemsInSection(section);
    for (int item = 0; item < items; ++item) {
      if (auto a = layoutAttributesForItemAtIndexPath({section, item})) all.push_back(*a);
    }
  }
  // One footer is added, for section 0, however many sections there are.
  if (sections > 0) {
    if (auto footer = layoutAttributesForSupplementaryViewOfKind(
            platform::CollectionView::kElementKindSectionFooter, {0, 0})) {
      all.push_back(*footer);
    }
  }
  return all;
}

std::optional<CollectionViewLayoutAttributes>
YQClassroomCourseMapFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
  auto a = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
  // Where cells overlap, the later one lies on top: item 3 covers item 2.
  if (a) a->zIndex = indexPath.item;
  return a;
}

std::optional<CollectionViewLayoutAttributes>
YQClassroomCourseMapFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& indexPath) {
  auto a = CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
  if (a) a->zIndex = indexPath.item;
  return a;
}
