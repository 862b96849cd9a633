/*
 * Computes the frames of all items, headers and footers in one pass and answers later queries from
 * the stored results. prepareLayout() carries one running position, `along`, through the sections,
 * and layoutSection() moves it past each header, inset, line and footer. Flow maps that position
 * to x or y, so the same arithmetic serves both scrolling directions. Setters only invalidate, so
 * the stored frames stay as they were until the next prepareLayout().
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace platform {

namespace {

// Flow coordinates: `across` the lines and `along` the scrolling direction.
struct Flow {
  // Chooses the axes: rect(5, 20, 50, 30) is x 5, y 20, 50 wide and 30 high when vertical, but x
  // 20, y 5, 30 wide and 50 high when horizontal.
  bool vertical;
  Rect rect(double across, double along, double acrossSize, double alongSize) const {
    return vertical ? Rect{across, along, acrossSize, alongSize}
                    : Rect{along, across, alongSize, acrossSize};
  }
  double across(Size s) const { return vertical ? s.width : s.height; }
  double along(Size s) const { return vertical ? s.height : s.width; }
  double before(const EdgeInsets& e) const { return vertical ? e.top : e.left; }
  double after(const EdgeInsets& e) const { return vertical ? e.bottom : e.right; }
  double start(const EdgeInsets& e) const { return vertical ? e.left : e.top; }
  double end(const EdgeInsets& e) const { return vertical ? e.right : e.bottom; }
};

}  // namespace

// Each setter invalidates even when the value is unchanged.
#define SYW_FLOW_SETTER(name, member, type)         \
  void CollectionViewFlowLayout::name(type value) { \
    member = value;                                 \
    invalidateLayout();                             \
  }
SYW_FLOW_SETTER(setScrollDirection, direction_, CollectionScrollDirection)
SYW_FLOW_SETTER(setItemSize, itemSize_, Size)
SYW_FLOW_SETTER(setSectionInset, sectionInset_, const EdgeInsets&)
SYW_FLOW_SETTER(setMinimumLineSpacing, lineSpacing_, double)
SYW_FLOW_SETTER(setMinimumInteritemSpacing, itemSpacing_, double)
SYW_FLOW_SETTER(setHeaderReferenceSize, headerSize_, Size)
SYW_FLOW_SETTER(setFooterReferenceSize, footerSize_, Size)
#undef SYW_FLOW_SETTER

void CollectionViewFlowLayout::prepareLayout() {
  // Cleared before the collection is checked, so a layout without one reports no elements instead
  // of old ones.
  items_.clear();
  supplementary_.clear();
  contentSize_ = {};
  auto collection = collectionView();
  if (!collection) return;
  Flow flow{direction_ == CollectionScrollDirection::Vertical};
  // Kept for shouldInvalidateLayoutForBoundsChange(), which compares later bounds with it.
  preparedFor_ = collection->bounds().size;
  double along = 0;
  int sections = collection->numberOfSections();
  for (int s = 0; s < sections; ++s) layoutSection(*collection, s, along);
  double across = flow.across(collection->bounds().size);
  // The content is exactly as large across as the bounds, whatever the items need.
  contentSize_ = flow.rect(0, 0, across, along).size;
}

void CollectionViewFlowLayout::layoutSection(CollectionView& collection, int section,
                                             double& along) {
  Flow flow{direction_ == CollectionScrollDirection::Vertical};
  // The cast gives null when there is no delegate or it doesn't answer flow questions; the
  // layout's own values then apply throughout.
  auto delegate =
      std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(collection.delegate());
  auto ask = [&](auto answer, auto fallback) { return answer ? *answer : fallback; };
  EdgeInsets inset =
      ask(delegate ? delegate->insetForSectionAtIndex(collection, *this, section) : std::nullopt,
          sectionInset_);
  double lineSpacing =
      ask(delegate ? delegate->minimumLineSpacingForSectionAtIndex(collection, *this, section)
                   : std::nullopt,
          lineSpacing_);
  double itemSpacing =
      ask(delegate ? delegate->minimumInteritemSpacingForSectionAtIndex(collection, *this, section)
                   : std::nullopt,
          itemSpacing_);
  Size header = ask(delegate ? delegate->referenceSizeForHeaderInSection(collection, *this, section)
                             : std::nullopt,
                    headerSize_);
  Size footer = ask(delegate ? delegate->referenceSizeForFooterInSection(collection, *this, section)
                             : std::nullopt,
                    footerSize_);
  double width = flow.across(collection.bounds().size);
  // Headers and footers span the section across.
  auto supplementary = [&](const char* kind, Size size) {
    // A header or footer with no extent along the scrolling direction gets no attributes and takes
    // no space. The across part of its size is ignored, as it spans the full width.
    if (flow.along(size) <= 0) return;
    auto a =
        CollectionViewLayoutAttributes::forSupplementaryView(kind, IndexPath::forItem(0, section));
    a.frame = flow.rect(0, along, width, flow.along(size));
    supplementary_.push_back(a);
    along += flow.along(size);
  };

  supplementary(CollectionView::kElementKindSectionHeader, header);
  along += flow.before(inset);
  double available = width - flow.start(inset) - flow.end(inset);

  std::vector<CollectionViewLayoutAttributes> items;
  int count = collection.numberOfItemsInSection(section);
  // Sizes are gathered first because filling a line looks ahead and the placing below reads them
  // again; the delegate is asked once per item.
  std::vector<Size> sizes;
  for (int i = 0; i < count; ++i) {
    IndexPath path = IndexPath::forItem(i, section);
    sizes.push_back(
        ask(delegate ? delegate->sizeForItemAtIndexPath(collection, *this, path) : std::nullopt,
            itemSize_));
  }
  bool firstLine = true;
  for (int first = 0; first < count;) {
    // Fill a line: at least one item, then as many as fit with the minimum spacing.
    int last = first;
    // The first item is taken without a check, so one wider than the line still gets a line and
    // the loop moves on.
    double used = flow.across(sizes[first]);
    // With 300 available, spacing 10 and items 90 across, the use grows 90, 190, 290; a fourth
    // would need 390, so the line holds three.
    while (last + 1 < count && used + itemSpacing + flow.across(sizes[last + 1]) <= available) {
      used += itemSpacing + flow.across(sizes[++last]);
    }
    if (!firstLine) along += lineSpacing;
    firstLine = false;
    int n = last - first + 1;
    double lineExtent = 0, total = 0;
    for (int i = first; i <= last; ++i) {
      lineExtent = std::max(lineExtent, flow.along(sizes[i]));
      total += flow.across(sizes[i]);
    }
    // The leftover replaces the minimum spacing: three items of 90 in 300 leave 30, a gap of 15. A
    // shorter last line is spread as well, so two such items stand 120 apart.
    double gap = n > 1 ? (available - total) / (n - 1) : 0;
    // A lone item has no gap to take the leftover, so half goes before it; if it is too wide, it
    // sticks out equally on both sides.
    double across = flow.start(inset) + (n == 1 ? (available - total) / 2 : 0);
    for (int i = first; i <= last; ++i) {
      auto a = CollectionViewLayoutAttributes::forCell(IndexPath::forItem(i, section));
      double extent = flow.along(sizes[i]);
      // Centres the item in its line: one of extent 30 in a line of 50 starts 10 further along.
      a.frame = flow.rect(across, along + (lineExtent - extent) / 2, flow.across(sizes[i]), extent);
      items.push_back(a);
      across += flow.across(sizes[i]) + gap;
    }
    along += lineExtent;
    first = last + 1;
  }
  along += flow.after(inset);
  // Pushed even when the section is empty, because lookups use the section number as the index
  // into items_.
  items_.push_back(std::move(items));

  supplementary(CollectionView::kElementKindSectionFooter, footer);
}

std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) {
  std::vector<CollectionViewLayoutAttributes> result;
  // The comparisons are strict, so frames that only touch the rectangle's edge are left out.
  auto meets = [&](const Rect& r) {
    return r.minX() < rect.maxX() && r.maxX() > rect.minX() && r.minY() < rect.maxY() &&
           r.maxY() > rect.minY();
  };
  for (auto& section : items_) {
    for (auto& a : section) {
      if (meets(a.frame)) result.push_back(a);
    }
  }
  for (auto& a : supplementary_) {
    if (meets(a.frame)) result.push_back(a);
  }
  return result;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
  // Checked against what was last prepared, so a path beyond those sections or items gives
  // nothing.
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(items_.size())) {
    return std::nullopt;
  }
  auto& section = items_[indexPath.section];
  if (indexPath.item < 0 || indexPath.item >= static_cast<int>(section.size())) return std::nullopt;
  return section[indexPath.item];
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const IndexPath& indexPath) {
  for (auto& a : supplementary_) {
    if (a.elementKind == kind && a.indexPath == indexPath) return a;
  }
  return std::nullopt;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& bounds) {
  Flow flow{direction_ == CollectionScrollDirection::Vertical};
  // Frames depend on the bounds only through their across size, so scrolling or a change along the
  // scrolling direction keeps them.
  return flow.across(bounds.size) != flow.across(preparedFor_);
}

}  // namespace platform
