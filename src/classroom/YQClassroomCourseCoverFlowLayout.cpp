/*
 * Lays the cards in one row and turns each card's distance from the visible middle into a vertical
 * scale and a stacking order. The static functions hold the arithmetic; the overrides feed them
 * the collection's bounds and scroll offset. As a bounds change invalidates the layout, the depth
 * is worked out anew while scrolling. When a flick ends, the proposed offset is moved so that the
 * nearest card rests in the middle.
 */
#include "classroom/YQClassroomCourseCoverFlowLayout.h"

#include <cmath>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"

using platform::CollectionViewLayoutAttributes;

// The 63 is twice kEdgeSpacing, so a centred card leaves 31.5 on either side: a 375 wide screen
// gives a card 312 wide and 279.552 high.
double YQClassroomCourseCoverFlowLayout::cardWidth(double screenWidth) { return screenWidth - 63; }

double YQClassroomCourseCoverFlowLayout::cardHeight(double screenWidth) {
  return cardWidth(screenWidth) * 560 / 625;
}

double YQClassroomCourseCoverFlowLayout::pictureHeight(double screenWidth) {
  return cardWidth(screenWidth) * 352 / 625;
}

double YQClassroomCourseCoverFlowLayout::carouselHeight(double screenWidth) {
  return cardHeight(screenWidth) + 10;
}

platform::EdgeInsets YQClassroomCourseCoverFlowLayout::sectionInset(int groups, int section) {
  double left = 0;
  double right = 0;
  // With three groups the left/right insets are 31.5/0, 17.5/17.5 and 0/31.5; with two they are
  // 31.5/17.5 and 0/31.5. Each gap is thus paid by one side only.
  if (groups == 1) {
    left = right = kEdgeSpacing;
  } else if (groups > 1) {
    const bool first = section == 0;
    const bool last = section == groups - 1;
    // Neighbouring sections share the spacing: the gap is 17.5 across groups too.
    left = first ? kEdgeSpacing : (last ? 0 : kSpacing);
    right = last ? kEdgeSpacing : (first ? (groups == 2 ? kSpacing : 0) : kSpacing);
  }
  return {0, left, 0, right};
}

double YQClassroomCourseCoverFlowLayout::shortestDistance(double visibleWidth, double itemWidth) {
  return (visibleWidth + itemWidth) * 0.5 - kEdgeSpacing;
}

// For a 375 wide view and a 312 wide card the shortest distance is 312, with scale 0.75. At 156
// the scale is 0.875. A neighbour of the centred card is 329.5 away, past that point, so it gets
// about 0.763 and goes behind.
YQClassroomCourseCoverFlowLayout::Depth YQClassroomCourseCoverFlowLayout::depthAt(double distance,
                                                                                  double shortest) {
  if (distance > shortest) return {1 - 0.25 * shortest / distance, kBehindZIndex};
  // Distances are not negative, so this is met with both values at 0, where the division below
  // would be 0 by 0.
  if (shortest <= 0) return {1, 0};
  return {1 - 0.25 * distance / shortest, 0};
}

platform::Transform3D YQClassroomCourseCoverFlowLayout::transformAt(double distance,
                                                                    double visibleWidth,
                                                                    double itemWidth) {
  auto transform = platform::Transform3D::identity();
  if (itemWidth > 0) transform.m34 = -1 / (itemWidth * kPerspectiveFactor);
  const auto depth = depthAt(distance, shortestDistance(visibleWidth, itemWidth));
  return transform.scaled(1, depth.verticalScale, 1);
}

std::optional<double> YQClassroomCourseCoverFlowLayout::flickAdjustment(
    const std::vector<double>& cardCentres, double middle) {
  std::optional<double> best;
  for (double centre : cardCentres) {
    const double shift = centre - middle;
    if (!best || std::abs(shift) < std::abs(*best)) best = shift;
  }
  return best;
}

YQClassroomCourseCoverFlowLayout::YQClassroomCourseCoverFlowLayout() {
  const double screen = platform::Display::main().size().width;
  setScrollDirection(platform::CollectionScrollDirection::Horizontal);
  setItemSize({cardWidth(screen), cardHeight(screen)});
  setSectionInset({0, kSpacing, 0, 0});
  setMinimumLineSpacing(kSpacing);
  setMinimumInteritemSpacing(kSpacing);
}

std::vector<CollectionViewLayoutAttributes>
YQClassroomCourseCoverFlowLayout::layoutAttributesForElementsInRect(const platform::Rect&) {
  // The rect is ignored: cards outside it are returned too, so the work grows with the number of
  // courses.
  std::vector<CollectionViewLayoutAttributes> all;
  auto collection = collectionView();
  if (!collection) return all;
  for (int section = 0; section < collection->numberOfSections(); ++section) {
    for (int item = 0; item < collection->numberOfItemsInSection(section); ++item) {
      if (auto attributes = layoutAttributesForItemAtIndexPath({section, item})) {
        all.push_back(*attributes);
      }
    }
  }
  return all;
}

std::optional<CollectionViewLayoutAttributes>
YQClassroomCourseCoverFlowLayout::layoutAttributesForItemAtIndexPath(
    const platform::IndexPath& indexPath) {
  auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
  auto collection = collectionView();
  if (!attributes || !collection) return attributes;
  const auto bounds = collection->bounds();
  // Card centres are in content coordinates, so the middle must include the scroll offset.
  const double middle = collection->contentOffset().x + bounds.width() / 2;
  const double distance = std::abs(middle - attributes->center().x);
  const double itemWidth = attributes->frame.width();
  const auto depth = depthAt(distance, shortestDistance(bounds.width(), itemWidth));
  attributes->transform3D = transformAt(distance, bounds.width(), itemWidth);
  attributes->zIndex = depth.zIndex;
  return attributes;
}

// Take a proposed x of 200 in a 375 wide view with cards centred at 187.5 and 517: the middle is
// 387.5, the shifts are -200 and 129.5, so the result is 329.5. The velocity plays no part.
platform::Point YQClassroomCourseCoverFlowLayout::targetContentOffsetForProposedContentOffset(
    platform::Point proposed, platform::Point) {
  auto collection = collectionView();
  if (!collection) return proposed;
  const auto size = collection->bounds().size;
  // The base class is asked for the cards in the window at the proposed offset, since the override
  // above doesn't filter by rect.
  std::vector<double> centres;
  for (const auto& attributes :
       CollectionViewFlowLayout::layoutAttributesForElementsInRect({{proposed.x, 0}, size})) {
    if (attributes.category == platform::CollectionElementCategory::Cell) {
      centres.push_back(attributes.center().x);
    }
  }
  // Without a card in view there is nothing to centre: the flick keeps its offset.
  auto shift = flickAdjustment(centres, proposed.x + size.width / 2);
  return {proposed.x + shift.value_or(0), proposed.y};
}
