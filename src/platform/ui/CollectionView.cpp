/*
 * Shows the part of a layout's elements near the visible bounds, with views taken from reuse
 * pools. A layout pass refreshes the cached item counts, prepares the layout, recycles views whose
 * elements left the area, then makes or updates the rest and orders them by z index. Views are
 * keyed by category, kind and index path; item changes rewrite those keys and the selection
 * together, then request a new pass. Selection is kept by index path apart from the cells, so it
 * outlives a cell that scrolls away.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/Layer.h"

namespace platform {

namespace {

// Elements without area are never seen and get no view.
bool meets(const Rect& a, const Rect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not meet: one ending at x
  // = 100 misses one starting at 100.
  return !a.isEmpty() && a.minX() < b.maxX() && a.maxX() > b.minX() && a.minY() < b.maxY() &&
         a.maxY() > b.minY();
}

}  // namespace

// The layout is stored but not attached, because shared_from_this() cannot be used during
// construction. prepareIfNeeded() attaches it on first use.
CollectionView::CollectionView(const Rect& frame, CollectionViewLayoutPtr layout)
    : layout_(std::move(layout)) {
  setFrame(frame);
  setBackgroundColor(Color::black());
}

void CollectionView::setCollectionViewLayout(CollectionViewLayoutPtr layout, bool) {
  ScreenChanges::mark();
  layout_ = std::move(layout);
  recycleAll();
  // A null layout is accepted: the old elements are recycled, and layoutContent() then returns
  // early until a layout is set.
  if (layout_) layout_->attach(std::static_pointer_cast<CollectionView>(shared_from_this()));
  setNeedsLayout();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& source) {
  ScreenChanges::mark();
  dataSource_ = source;
  // The counts are only marked stale here; the new source is asked at the next ensureCounts().
  needsCounts_ = true;
  if (layout_) layout_->invalidated_ = true;
  setNeedsLayout();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
  ScreenChanges::mark();
  delegate_ = delegate;
  ScrollView::setDelegate(delegate);
  if (layout_) layout_->invalidated_ = true;
  setNeedsLayout();
}

void CollectionView::setBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // The background sits at index 0, and orderByZIndex() relies on that when it starts the elements
  // at index 1.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

// ---- Reuse

CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& identifier,
                                                          const IndexPath& indexPath) {
  // The cast also gives null when the pool's view is not a cell. Either way the caller gets a
  // plain cell carrying the identifier, never null.
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(cellPool_.dequeue(identifier));
  if (cell) return cell;
  Log::error("collection: no cell class registered for \"" + identifier + "\" (item " +
             indexPath.describe() + ")");
  cell = std::make_shared<CollectionViewCell>();
  cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& identifier, const IndexPath& indexPath) {
  // Each kind has its own pool, so a header and a footer may share an identifier without mixing
  // views.
  if (auto view = supplementaryPools_[kind].dequeue(identifier)) return view;
  Log::error("collection: no " + kind + " class registered for \"" + identifier + "\" (" +
             indexPath.describe() + ")");
  auto view = std::make_shared<CollectionReusableView>();
  view->setReuseIdentifier(identifier);
  return view;
}

// ---- Counts and layout

void CollectionView::ensureCounts() {
  if (!needsCounts_) return;
  // The flag is cleared before the source is called, so a source that asks for numberOfSections()
  // from its own callback does not recurse; it sees the counts gathered so far. Without a source
  // there are zero sections, and negative answers count as 0.
  needsCounts_ = false;
  counts_.clear();
  auto source = dataSource_.lock();
  if (!source) return;
  int sections = std::max(0, source->numberOfSectionsInCollectionView(*this));
  for (int s = 0; s < sections; ++s) {
    counts_.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
  }
}

int CollectionView::numberOfSections() {
  ensureCounts();
  return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureCounts();
  return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[section] : 0;
}

long CollectionView::numberOfItemsForEmptyDataSet() const {
  // The const_cast lets a const query fill the count cache, which may be stale at this point.
  auto* self = const_cast<CollectionView*>(this);
  self->ensureCounts();
  long total = 0;
  for (int count : counts_) total += count;
  return total;
}

// Reads the cached counts without refreshing them, so ensureCounts() must have run first.
bool CollectionView::isValid(const IndexPath& indexPath) const {
  return indexPath.section >= 0 && indexPath.section < static_cast<int>(counts_.size()) &&
         indexPath.item >= 0 && indexPath.item < counts_[indexPath.section];
}

void CollectionView::prepareIfNeeded() {
  if (!layout_) return;
  auto self = std::static_pointer_cast<CollectionView>(shared_from_this());
  if (layout_->collectionView() != self) layout_->attach(self);
  // Counts come before prepareLayout(), so a layout that asks for them while preparing gets
  // current numbers.
  ensureCounts();
  Rect b = bounds();
  // Bounds are compared as a whole, so a moved origin counts as well as a new size. A layout that
  // is already invalidated is not asked, since it will be prepared anyway.
  if (!layout_->isInvalidated() && b != preparedBounds_ &&
      layout_->shouldInvalidateLayoutForBoundsChange(b)) {
    layout_->invalidated_ = true;
  }
  preparedBounds_ = b;
  if (!layout_->isInvalidated()) return;
  layout_->prepareLayout();
  layout_->prepared();
}

void CollectionView::layoutContent() {
  // Data source and delegate callbacks below may call methods that lay out again, such as
  // cellForItemAtIndexPath(). The flag turns such a nested call into a no-op, and the caller sees
  // the elements placed so far.
  if (layingOut_ || !layout_) return;
  layingOut_ = true;
  auto keep = shared_from_this();
  prepareIfNeeded();
  setContentSize(layout_->collectionViewContentSize());
  Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  // The margin is added on each side, hence twice in width and height, so elements get views
  // slightly before they scroll in. Empty bounds give an empty area, and then the elements on
  // screen are all recycled.
  Rect area = b.isEmpty() ? Rect{}
                          : Rect{b.minX() - kVisibleMargin, b.minY() - kVisibleMargin,
                                 b.width() + 2 * kVisibleMargin, b.height() + 2 * kVisibleMargin};
  std::vector<CollectionViewLayoutAttributes> shown;
  if (!area.isEmpty()) {
    for (auto& a : layout_->layoutAttributesForElementsInRect(area)) {
      // Layouts may answer more than the rectangle; only what meets it gets a view.
      if (a.hidden || !meets(a.frame, area)) continue;
      // A layout may still answer paths beyond the current counts; dropping them keeps the data
      // source from being asked for an item it does not have.
      if (a.category == CollectionElementCategory::Cell && !isValid(a.indexPath)) continue;
      shown.push_back(a);
    }
  }
  std::set<Key> keys;
  for (auto& a : shown) keys.insert({a.category, a.elementKind, a.indexPath});
  // Keys are collected first because recycle() erases from elements_, which must not happen while
  // iterating it. Recycling before making new elements lets the views that just left be dequeued
  // in the same pass.
  std::vector<Key> gone;
  for (auto& [key, view] : elements_) {
    if (!keys.count(key)) gone.push_back(key);
  }
  for (auto& key : gone) recycle(key);

  std::vector<std::pair<int, std::shared_ptr<View>>> order;
  for (auto& a : shown) {
    Key key{a.category, a.elementKind, a.indexPath};
    auto it = elements_.find(key);
    bool fresh = it == elements_.end();
    auto view = fresh ? makeElement(a) : it->second;
    // Supplementary and decoration views may be null. They are then not stored, so they are asked
    // for again in the next pass.
    if (!view) continue;
    view->setFrame(a.frame);
    view->setAlpha(a.alpha);
    view->setHidden(a.hidden);
    view->layer().setTransform3D(a.transform3D);
    view->layer().setZPosition(a.zIndex);
    view->applyLayoutAttributes(a);
    if (fresh) {
      // The view is registered before the delegate hears of it, so indexPathForCell() already
      // works inside willDisplayCell().
      elements_[key] = view;
      if (view->superview().get() != this) addSubview(view);
      auto delegate = delegate_.lock();
      if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
        // Restores the selection on a cell that comes back, since recycle() cleared it on the
        // view.
        cell->setSelected(selected_.count(a.indexPath) > 0);
        if (delegate) delegate->willDisplayCell(*this, *cell, a.indexPath);
      } else if (delegate && a.category == CollectionElementCategory::SupplementaryView) {
        delegate->willDisplaySupplementaryView(*this, *view, a.elementKind, a.indexPath);
      }
    }
    order.push_back({a.zIndex, view});
  }
  orderByZIndex(order);
  layingOut_ = false;
}

void CollectionView::orderByZIndex(
    const std::vector<std::pair<int, std::shared_ptr<View>>>& shown) {
  auto desired = shown;
  // The sort is stable, so elements with equal z index keep the order in which the layout gave
  // them.
  std::stable_sort(desired.begin(), desired.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The elements' current order among the subviews.
  std::vector<View*> current;
  for (auto& sub : subviews()) {
    for (auto& [z, view] : desired) {
      if (view == sub) current.push_back(sub.get());
    }
  }
  bool same = current.size() == desired.size();
  for (std::size_t i = 0; same && i < current.size(); ++i)
    same = current[i] == desired[i].second.get();
  // Leaving early keeps ordinary passes from touching the subviews. With a background, A at z 0
  // and B at z 1, subviews [background, B, A] give the current order B, A; this differs from A, B,
  // so A is inserted at 1 and B at 2.
  if (same) return;
  std::size_t base = backgroundView_ ? 1 : 0;
  for (std::size_t i = 0; i < desired.size(); ++i) insertSubview(desired[i].second, base + i);
}

std::shared_ptr<CollectionReusableView> CollectionView::makeElement(
    const CollectionViewLayoutAttributes& a) {
  auto source = dataSource_.lock();
  switch (a.category) {
    case CollectionElementCategory::Cell: {
      CollectionViewCellPtr cell =
          source ? source->cellForItemAtIndexPath(*this, a.indexPath) : nullptr;
      // A missing cell is logged and replaced by a blank one, so a cell element always gets a
      // view.
      if (!cell) {
        Log::error("collection: the data source gave no cell for item " + a.indexPath.describe());
        cell = std::make_shared<CollectionViewCell>();
      }
      return cell;
    }
    case CollectionElementCategory::SupplementaryView:
      return source ? source->viewForSupplementaryElementOfKind(*this, a.elementKind, a.indexPath)
                    : nullptr;
    case CollectionElementCategory::DecorationView:
      return layout_->dequeueDecorationView(a.elementKind);
  }
  return nullptr;
}

// The key is taken by value because the map entry holding the original is erased here, while its
// path and kind are still needed afterwards.
void CollectionView::recycle(Key key) {
  auto it = elements_.find(key);
  if (it == elements_.end()) return;
  auto view = it->second;
  elements_.erase(it);
  view->removeFromSuperview();
  // A reused view starts flat, whatever its last place was.
  view->layer().setTransform3D({});
  view->layer().setZPosition(0);
  const auto& [category, kind, path] = key;
  switch (category) {
    case CollectionElementCategory::Cell:
      if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
        // The entry is already gone, so indexPathForCell() finds nothing inside this callback. The
        // cell's selected look is cleared only afterwards, and selected_ stays as it is, so
        // scrolling away does not deselect.
        if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, path);
        cell->setSelected(false);
      }
      cellPool_.enqueue(view);
      break;
    case CollectionElementCategory::SupplementaryView:
      supplementaryPools_[kind].enqueue(view);
      break;
    case CollectionElementCategory::DecorationView:
      if (layout_) layout_->enqueueDecorationView(view);
      break;
  }
}

void CollectionView::recycleAll() {
  // Starts from the first entry each time instead of holding an iterator, which the erase in
  // recycle() would invalidate.
  while (!elements_.empty()) {
    Key key = elements_.begin()->first;  // recycle() erases the entry
    recycle(key);
  }
}

Point CollectionView::targetContentOffset(Point proposed, Point velocity) {
  return layout_ ? layout_->targetContentOffsetForProposedContentOffset(proposed, velocity)
                 : proposed;
}

// ---- Data changes

void CollectionView::reloadData() {
  auto keep = shared_from_this();
  recycleAll();
  // The selection is dropped without telling the delegate.
  selected_.clear();
  needsCounts_ = true;
  ensureCounts();
  if (layout_) layout_->invalidateLayout();
  afterItemChange();
}

void CollectionView::afterItemChange() {
  if (layout_) layout_->invalidateLayout();
  setNeedsLayout();
  reloadEmptyDataSet();
}

// Moves on-screen cells and the selection to new index paths; nullopt means the item goes, so its
// cell is recycled and its selection forgotten. The function must not send two paths to the same
// target, or one view would overwrite the other in the new map.
void CollectionView::remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& move) {
  std::map<Key, std::shared_ptr<CollectionReusableView>> moved;
  std::vector<Key> gone;
  for (auto& [key, view] : elements_) {
    const auto& [category, kind, path] = key;
    if (category != CollectionElementCategory::Cell) {
      gone.push_back(key);  // the layout places these again
    } else if (auto to = move(path)) {
      moved[{category, kind, *to}] = view;
    } else {
      gone.push_back(key);
    }
  }
  // Recycling must precede the swap, because recycle() looks the keys up in the old map.
  for (auto& key : gone) recycle(key);
  elements_ = std::move(moved);
  std::set<IndexPath> selected;
  for (auto& path : selected_) {
    if (auto to = move(path)) selected.insert(*to);
  }
  selected_ = std::move(selected);
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
  // The counts are not marked stale, since reloading items does not change how many there are. The
  // recycled cells are requested again in the next layout pass.
  std::set<IndexPath> reloaded(indexPaths.begin(), indexPaths.end());
  remap([&](const IndexPath& p) -> std::optional<IndexPath> {
    if (reloaded.count(p)) return std::nullopt;
    return p;
  });
  afterItemChange();
}

void CollectionView::reloadSections(const std::set<int>& sections) {
  remap([&](const IndexPath& p) -> std::optional<IndexPath> {
    if (sections.count(p.section)) return std::nullopt;
    return p;
  });
  // Unlike reloaded items, a reloaded section may have a different number of items.
  needsCounts_ = true;
  afterItemChange();
}

void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
  auto sorted = indexPaths;
  // Paths are positions after the insertion, so they are applied in ascending order. Inserting 1
  // and 3 into A B C D first moves B, C, D to 2, 3, 4, then C, D to 4, 5, leaving 1 and 3 free.
  std::sort(sorted.begin(), sorted.end());
  for (auto& path : sorted) {
    remap([&](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section == path.section && p.item >= path.item)
        return IndexPath::forItem(p.item + 1, p.section);
      return p;
    });
  }
  needsCounts_ = true;
  afterItemChange();
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
  auto sorted = indexPaths;
  // Paths are positions before the deletion, so the highest goes first and leaves the lower ones
  // valid. Deleting 1 and 3 from A B C D E drops D and moves E to 3, then drops B and moves C to 1
  // and E to 2.
  std::sort(sorted.rbegin(), sorted.rend());
  // A path given twice would otherwise also remove the item that had just moved into its place.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (auto& path : sorted) {
    remap([&](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section != path.section || p.item < path.item) return p;
      if (p.item == path.item) return std::nullopt;
      return IndexPath::forItem(p.item - 1, p.section);
    });
  }
  needsCounts_ = true;
  afterItemChange();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool)> completion) {
  auto keep = shared_from_this();
  // Changes made inside take effect one by one, each on the state the previous one left. The
  // completion runs before this method returns, without waiting for the requested layout pass.
  if (updates) updates();
  needsCounts_ = true;
  afterItemChange();
  if (completion) completion(true);
}

// ---- Elements on screen

CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
  layoutContent();
  // Cells are found under an empty kind, so a layout must leave elementKind empty for them. Items
  // outside the visible area and its margin have no view and give null.
  auto it = elements_.find({CollectionElementCategory::Cell, "", indexPath});
  return it == elements_.end() ? nullptr
                               : std::dynamic_pointer_cast<CollectionViewCell>(it->second);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutContent();
  std::vector<IndexPath> result;
  for (auto& [key, view] : elements_) {
    const auto& [category, kind, path] = key;
    // elements_ also holds cells in the margin, so they are tested again against the bounds alone.
    if (category == CollectionElementCategory::Cell && meets(view->frame(), bounds())) {
      result.push_back(path);
    }
  }
  return result;
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() {
  std::vector<CollectionViewCellPtr> result;
  for (auto& path : indexPathsForVisibleItems()) result.push_back(cellForItemAtIndexPath(path));
  return result;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(
    const std::string& kind, const IndexPath& indexPath) {
  layoutContent();
  auto it = elements_.find({CollectionElementCategory::SupplementaryView, kind, indexPath});
  return it == elements_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionReusableView>> CollectionView::visibleDecorationViews(
    const std::string& kind) {
  layoutContent();
  std::vector<std::shared_ptr<CollectionReusableView>> result;
  for (auto& [key, view] : elements_) {
    const auto& [category, elementKind, path] = key;
    // Views in the margin are included here, unlike in indexPathsForVisibleItems().
    if (category == CollectionElementCategory::DecorationView && elementKind == kind) {
      result.push_back(view);
    }
  }
  return result;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
  // Compares by identity and starts no layout pass; a cell that has been recycled gives nullopt.
  for (auto& [key, view] : elements_) {
    if (view.get() == &cell) return std::get<2>(key);
  }
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  prepareIfNeeded();
  if (!layout_) return std::nullopt;
  // Asks the layout, not the views, so items without a view are found too. The point is widened to
  // a 2 × 2 square, (10, 20) becoming (9, 19, 2, 2), because an empty rectangle could meet
  // nothing; contains() then decides exactly.
  for (auto& a : layout_->layoutAttributesForElementsInRect({point.x - 1, point.y - 1, 2, 2})) {
    if (a.category == CollectionElementCategory::Cell && a.frame.contains(point)) {
      return a.indexPath;
    }
  }
  return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
  prepareIfNeeded();
  return layout_ ? layout_->layoutAttributesForItemAtIndexPath(indexPath) : std::nullopt;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, ScrollPosition position,
                                             bool animated) {
  auto a = layoutAttributesForItemAtIndexPath(indexPath);
  if (!a) {
    Log::error("collection: no item " + indexPath.describe() + " to scroll to");
    return;
  }
  // No layout pass may have run since the layout was prepared, so the content size is brought up
  // to date before the offset is worked out.
  setContentSize(layout_->collectionViewContentSize());
  setContentOffset(offsetShowing(a->frame, position), animated);
}

// ---- Selection

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return {selected_.begin(), selected_.end()};
}

// Does not tell the delegate. An item without a view is only recorded, and layoutContent() applies
// the state when its cell appears.
void CollectionView::setItemSelected(const IndexPath& indexPath, bool selected) {
  ScreenChanges::mark();
  if (selected) {
    selected_.insert(indexPath);
  } else {
    selected_.erase(indexPath);
  }
  auto it = elements_.find({CollectionElementCategory::Cell, "", indexPath});
  if (it == elements_.end()) return;
  if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(it->second)) {
    cell->setSelected(selected);
  }
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool,
                                           ScrollPosition position) {
  ensureCounts();
  if (!indexPath || !allowsMultipleSelection_) {
    // The loop runs over a copy, as setItemSelected() erases from selected_. A nullopt path clears
    // the whole selection even when multiple selection is allowed.
    for (auto& path : indexPathsForSelectedItems()) {
      if (path != indexPath) setItemSelected(path, false);
    }
  }
  if (!indexPath || !isValid(*indexPath) || !allowsSelection_) return;
  setItemSelected(*indexPath, true);
  if (position != ScrollPosition::None) scrollToItemAtIndexPath(*indexPath, position, false);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
  setItemSelected(indexPath, false);
}

void CollectionView::cellWasTapped(CollectionViewCell& cell) {
  auto keep = shared_from_this();
  auto path = indexPathForCell(cell);
  if (!path || !allowsSelection_) return;
  auto delegate = delegate_.lock();
  // With multiple selection a tap toggles. With single selection, tapping the selected item goes
  // on below and reports it as selected again.
  if (allowsMultipleSelection_ && selected_.count(*path)) {
    setItemSelected(*path, false);
    if (delegate) delegate->didDeselectItemAtIndexPath(*this, *path);
    return;
  }
  // The delegate is asked before anything changes, so a refusal leaves the previous selection in
  // place. Otherwise the deselections are reported before the new selection.
  if (delegate && !delegate->shouldSelectItemAtIndexPath(*this, *path)) return;
  if (!allowsMultipleSelection_) {
    for (auto& other : indexPathsForSelectedItems()) {
      if (other == *path) continue;
      setItemSelected(other, false);
      if (delegate) delegate->didDeselectItemAtIndexPath(*this, other);
    }
  }
  setItemSelected(*path, true);
  if (delegate) delegate->didSelectItemAtIndexPath(*this, *path);
}

void CollectionView::describe(std::vector<std::string>& facts) const {
  ScrollView::describe(facts);
  if (!selected_.empty()) {
    std::string text = "selected=";
    // "selected=" is 9 characters long, so the comma is added from the second path on.
    for (auto& path : selected_) text += (text.size() > 9 ? "," : "") + path.describe();
    facts.push_back(text);
  }
}

}  // namespace platform
