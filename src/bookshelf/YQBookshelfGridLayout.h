#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

// The bookshelf grid: a flow layout that puts a shelf (a `YQBookshelfView` decoration, 10 pt
// tall, 5 pt in from both sides) directly under every row of books. Books and headers stand
// above the shelves (z index 1 against 0). The owner sets the item and header sizes; the rest
// is fixed here.
class YQBookshelfGridLayout : public platform::CollectionViewFlowLayout {
 public:
  static constexpr double kShelfHeight = 10;
  static constexpr double kShelfInset = 5;

  YQBookshelfGridLayout();

  // The shelf under each row, by (section, row number within the section); rebuilt at every
  // preparation.
  const std::map<platform::IndexPath, platform::Rect>& shelfRects() const { return shelfRects_; }

  void prepareLayout() override;
  std::vector<platform::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const platform::Rect& rect) override;
  std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const platform::IndexPath& indexPath) override;
  std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
      const std::string& kind, const platform::IndexPath& indexPath) override;

 private:
  std::optional<platform::CollectionViewLayoutAttributes> shelfAttributes(
      const platform::IndexPath& indexPath, const platform::Rect& frame) const;

  std::map<platform::IndexPath, platform::Rect> shelfRects_;
};
