#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/ReusePool.h"

namespace platform {

class CollectionView;

// Places a collection's elements. Subclasses override what they compute; the collection calls
// prepareLayout() once after each invalidation (and after a bounds change the layout asks to be
// invalidated for), then asks for the attributes of its visible rectangle and the content size.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
 public:
  virtual ~CollectionViewLayout() = default;

  // The collection this layout is set on, if any.
  std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

  virtual void prepareLayout() {}
  virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect&) {
    return {};
  }
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      const std::string&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
      const std::string&, const IndexPath&) {
    return std::nullopt;
  }
  virtual Size collectionViewContentSize() { return {}; }
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect&) { return false; }
  // Where a drag that would stop at `proposed` comes to rest (snapping layouts).
  virtual Point targetContentOffsetForProposedContentOffset(Point proposed, Point /*velocity*/) {
    return proposed;
  }

  // The collection prepares the layout again before its next layout.
  void invalidateLayout();
  bool isInvalidated() const { return invalidated_; }

  // Decoration views are the layout's own; the collection makes them by kind.
  template <class Decoration>
  void registerDecorationClass(const std::string& kind) {
    decorations_.registerFactory(kind,
                                 ReusePool<CollectionReusableView>::factoryFor<Decoration>(kind));
  }
  std::shared_ptr<CollectionReusableView> dequeueDecorationView(const std::string& kind) {
    return decorations_.dequeue(kind);
  }
  void enqueueDecorationView(const std::shared_ptr<CollectionReusableView>& view) {
    decorations_.enqueue(view);
  }

 private:
  friend class CollectionView;
  void attach(const std::shared_ptr<CollectionView>& collection);
  void prepared() { invalidated_ = false; }

  std::weak_ptr<CollectionView> collectionView_;
  bool invalidated_ = true;
  ReusePool<CollectionReusableView> decorations_;
};

using CollectionViewLayoutPtr = std::shared_ptr<CollectionViewLayout>;

}  // namespace platform
