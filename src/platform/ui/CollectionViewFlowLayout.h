#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

namespace platform {

class CollectionViewFlowLayout;

enum class CollectionScrollDirection { Vertical, Horizontal };

// What a flow layout asks the collection's delegate, per item and per section. An absent answer
// means the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                     const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&,
                                                           CollectionViewFlowLayout&, int) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                    CollectionViewFlowLayout&,
                                                                    int) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                         CollectionViewFlowLayout&,
                                                                         int) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&,
                                                              CollectionViewFlowLayout&, int) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&,
                                                              CollectionViewFlowLayout&, int) {
    return std::nullopt;
  }
};

// Items in lines, section after section: each section has its header, its inset, lines of items
// (as many as fit across, at least the inter-item spacing apart, spread over the whole line;
// a lone item is centred; items shorter than the line are centred in it), the minimum line
// spacing between lines, then its inset and its footer. Horizontal scrolling turns it all by a
// quarter: lines become columns.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  CollectionScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionScrollDirection direction);
  Size itemSize() const { return itemSize_; }
  void setItemSize(Size size);
  EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset);
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double spacing);
  double minimumInteritemSpacing() const { return itemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(Size size);
  Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(Size size);

  void prepareLayout() override;
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) override;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath) override;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      const std::string& kind, const IndexPath& indexPath) override;
  Size collectionViewContentSize() override { return contentSize_; }
  // When the width (vertical) or height (horizontal) changes.
  bool shouldInvalidateLayoutForBoundsChange(const Rect& bounds) override;

 private:
  void layoutSection(CollectionView& collection, int section, double& along);

  CollectionScrollDirection direction_ = CollectionScrollDirection::Vertical;
  Size itemSize_{50, 50};
  EdgeInsets sectionInset_;
  double lineSpacing_ = 10;
  double itemSpacing_ = 10;
  Size headerSize_;
  Size footerSize_;

  Size contentSize_;
  Size preparedFor_;
  std::vector<std::vector<CollectionViewLayoutAttributes>> items_;
  std::vector<CollectionViewLayoutAttributes> supplementary_;
};

}  // namespace platform
