#pragma once

#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

// The lyrics view's layout: lines one under the other; the lines near the visible middle are
// opaque and in front, the others dimmed; a drag comes to rest with one line centred.
class YQMusicPlayerLrcLayout : public platform::CollectionViewFlowLayout {
 public:
  static constexpr double kDimmedAlpha = 0.2;
  static constexpr int kFrontZIndex = 100;

  YQMusicPlayerLrcLayout();

  // Every line of every section, whatever the rectangle, each dimmed or not.
  std::vector<platform::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const platform::Rect& rect) override;
  std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const platform::IndexPath& indexPath) override;
  bool shouldInvalidateLayoutForBoundsChange(const platform::Rect& bounds) override;
  platform::Point targetContentOffsetForProposedContentOffset(platform::Point proposed,
                                                              platform::Point velocity) override;

 private:
  void highlight(platform::CollectionViewLayoutAttributes& attributes) const;
};
