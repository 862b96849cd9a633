#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

// The course map's layout: one column of full-width pictures that touch, every item and the
// footer answered for any rectangle, each item stacked above the items before it.
class YQClassroomCourseMapFlowLayout : public platform::CollectionViewFlowLayout {
 public:
  static constexpr double kFooterHeight = 100;

  YQClassroomCourseMapFlowLayout();

  // The size of an item whose background picture has this address: the screen's width and the
  // picture's height at that width ("w" and "h" of the address's query). A picture of unknown
  // or degenerate size gets no size. The demonstration map counts every picture as 750 × 450.
  static platform::Size itemSize(const std::optional<std::string>& backgroundAddress,
                                 bool demonstration);
  static platform::Size footerSize();

  std::vector<platform::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const platform::Rect& rect) override;
  std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const platform::IndexPath& indexPath) override;
  std::optional<platform::CollectionViewLayoutAttributes>
  layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                             const platform::IndexPath& indexPath) override;
};
