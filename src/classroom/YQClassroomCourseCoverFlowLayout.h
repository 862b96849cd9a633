#pragma once

#include <optional>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Transform3D.h"

// The carousel's layout: one horizontal row of cards across the groups, 17.5 apart, the first
// and the last 31.5 from the ends. Each card is shortened by its distance from the middle of
// the visible area and, beyond the shortest point, laid behind the others. A flick comes to
// rest with the nearest card centred. The measures are pure functions of the screen width.
class YQClassroomCourseCoverFlowLayout : public platform::CollectionViewFlowLayout {
 public:
  static constexpr double kSpacing = 17.5;
  static constexpr double kEdgeSpacing = 31.5;
  static constexpr double kPerspectiveFactor = 4.6777;
  static constexpr int kBehindZIndex = -100;

  static double cardWidth(double screenWidth);
  static double cardHeight(double screenWidth);
  static double pictureHeight(double screenWidth);
  static double carouselHeight(double screenWidth);
  // The left and right insets of a section among `groups` sections (top and bottom are 0).
  static platform::EdgeInsets sectionInset(int groups, int section);
  // The distance from the middle at which a card is shortest.
  static double shortestDistance(double visibleWidth, double itemWidth);
  struct Depth {
    double verticalScale;
    int zIndex;
  };
  static Depth depthAt(double distance, double shortest);
  static platform::Transform3D transformAt(double distance, double visibleWidth, double itemWidth);
  // The shift that centres the card closest to `middle`: ties keep the earlier card; none
  // without cards.
  static std::optional<double> flickAdjustment(const std::vector<double>& cardCentres,
                                               double middle);

  YQClassroomCourseCoverFlowLayout();

  std::vector<platform::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const platform::Rect& rect) override;
  std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const platform::IndexPath& indexPath) override;
  bool shouldInvalidateLayoutForBoundsChange(const platform::Rect&) override { return true; }
  platform::Point targetContentOffsetForProposedContentOffset(platform::Point proposed,
                                                              platform::Point velocity) override;
};
