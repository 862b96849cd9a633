/*
 * Marks a layout for preparing again, on request or when attached to a collection; a request also
 * schedules the collection's layout.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace platform {

void CollectionViewLayout::invalidateLayout() {
  invalidated_ = true;
  if (auto collection = collectionView_.lock()) collection->setNeedsLayout();
}

void CollectionViewLayout::attach(const std::shared_ptr<CollectionView>& collection) {
  collectionView_ = collection;
  invalidated_ = true;
}

}  // namespace platform
