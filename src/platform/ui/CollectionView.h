#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class CollectionView;

// Where a collection's items come from.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
  virtual CollectionViewCellPtr cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
      CollectionView&, const std::string& /*kind*/, const IndexPath&) {
    return nullptr;
  }
};

// What a collection asks and tells about its items.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void willDisplaySupplementaryView(CollectionView&, CollectionReusableView&,
                                            const std::string& /*kind*/, const IndexPath&) {}
};

// Items placed by a layout, as on the phone: only elements whose frames meet the visible
// rectangle (plus a margin) have views, made by the data source (cells and supplementary views)
// or the layout (decoration views) and given back for reuse as they scroll out. Elements stack
// by their z index. Changes to items take effect at once; animations are not shown.
class CollectionView : public ScrollView {
 public:
  bool sizesContentFromConstraints() const override { return false; }
  static constexpr const char* kElementKindSectionHeader = "CollectionElementKindSectionHeader";
  static constexpr const char* kElementKindSectionFooter = "CollectionElementKindSectionFooter";
  static constexpr double kVisibleMargin = 50;

  CollectionView(const Rect& frame, CollectionViewLayoutPtr layout);

  const CollectionViewLayoutPtr& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(CollectionViewLayoutPtr layout, bool animated = false);
  void setDataSource(const std::shared_ptr<CollectionViewDataSource>& source);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Also the scroll view's delegate (and the flow layout's, when it answers for it).
  void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);

  // ---- Reuse
  template <class Cell>
  void registerCellClass(const std::string& identifier) {
    cellPool_.registerFactory(identifier,
                              ReusePool<CollectionReusableView>::factoryFor<Cell>(identifier));
  }
  template <class Supplementary>
  void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier) {
    supplementaryPools_[kind].registerFactory(
        identifier, ReusePool<CollectionReusableView>::factoryFor<Supplementary>(identifier));
  }
  // A waiting cell (prepared for reuse) or a new one; an unregistered identifier is logged and
  // gets a plain cell.
  CollectionViewCellPtr dequeueReusableCell(const std::string& identifier,
                                            const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(
      const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

  // ---- Data
  void reloadData();
  void reloadItems(const std::vector<IndexPath>& indexPaths);
  void reloadSections(const std::set<int>& sections);
  void insertItems(const std::vector<IndexPath>& indexPaths);
  void deleteItems(const std::vector<IndexPath>& indexPaths);
  // Runs the updates, reads the counts again, then calls the completion (told true).
  void performBatchUpdates(const std::function<void()>& updates,
                           std::function<void(bool)> completion = nullptr);
  int numberOfSections();
  int numberOfItemsInSection(int section);
  long numberOfItemsForEmptyDataSet() const override;

  // ---- Elements on screen
  CollectionViewCellPtr cellForItemAtIndexPath(const IndexPath& indexPath);
  // In index path order.
  std::vector<CollectionViewCellPtr> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(
      const std::string& kind, const IndexPath& indexPath);
  std::vector<std::shared_ptr<CollectionReusableView>> visibleDecorationViews(
      const std::string& kind);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath);
  void scrollToItemAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

  // ---- Selection
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    ScreenChanges::mark();
  }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
    ScreenChanges::mark();
  }
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  // In code: the delegate is not told.
  void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                             ScrollPosition position);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

  // For cells.
  void cellWasTapped(CollectionViewCell& cell);
  void describe(std::vector<std::string>& facts) const override;

 protected:
  void layoutContent() override;
  Point targetContentOffset(Point proposed, Point velocity) override;

 private:
  // An element: category, kind and index path.
  using Key = std::tuple<CollectionElementCategory, std::string, IndexPath>;

  void ensureCounts();
  void prepareIfNeeded();
  std::shared_ptr<CollectionReusableView> makeElement(const CollectionViewLayoutAttributes& a);
  void recycle(Key key);  // by value: callers pass keys of elements_
  void recycleAll();
  void orderByZIndex(const std::vector<std::pair<int, std::shared_ptr<View>>>& shown);
  bool isValid(const IndexPath& indexPath) const;
  void setItemSelected(const IndexPath& indexPath, bool selected);
  void afterItemChange();
  // Moves elements and selected items to new index paths (nothing: the item is gone).
  void remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& move);

  CollectionViewLayoutPtr layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  ViewPtr backgroundView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;

  bool needsCounts_ = true;
  std::vector<int> counts_;
  Rect preparedBounds_;
  std::map<Key, std::shared_ptr<CollectionReusableView>> elements_;
  std::set<IndexPath> selected_;
  ReusePool<CollectionReusableView> cellPool_;
  std::map<std::string, ReusePool<CollectionReusableView>> supplementaryPools_;
  bool layingOut_ = false;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace platform
