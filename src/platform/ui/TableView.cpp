/*
 * Shows a scrolling list of sections and rows while keeping views just for the part near the
 * visible bounds. Heights are read from the weakly held data source and delegate into sections_, a
 * model that ensureModel() fills lazily when needsReload_ is set. positionSections() turns those
 * heights into offsets, and layoutContent() uses them to create, measure, place and recycle cells,
 * headers, footers and the side index. Row and section changes edit the model in place and then
 * compare its counts with the data source, so the data source must hold the new data before a
 * change is announced; a mismatch ends in reloadData().
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

constexpr const char* kTitleHeaderIdentifier = "platform.table.title";
// Heights below this count as hidden (screens hide headers with the smallest positive height).
constexpr double kHiddenHeight = 0.001;
constexpr double kIndexEntryHeight = 16;

// Both edges are exclusive, so a strip that merely touches the area does not count. With an area
// from 100 to 500, a row at 56 of height 44 ends at 100 and is out, while height 45 brings it in.
// A strip of zero height does not meet an area.
bool meets(double top, double height, const Rect& area) {
  return height > 0 && top < area.maxY() && top + height > area.minY();
}

}  // namespace

TableView::TableView(TableViewStyle style) : style_(style) {
  setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
  // A list shorter than its view still follows a vertical drag (and springs back), so that
  // it can be pulled to refresh.
  setAlwaysBounceVertical(true);
  // makeHeaderFooter() uses the dequeued title view without a null check, so this factory has to
  // be registered before the first layout.
  headerPool_.registerFactory(
      kTitleHeaderIdentifier,
      ReusePool<TableViewHeaderFooterView>::factoryFor<TableViewHeaderFooterView>(
          kTitleHeaderIdentifier));
}

// The source is held weakly, so the caller must keep it alive. The model is just marked stale
// here; it is read again at the next query or layout, which lets several setters in a row cost one
// read.
void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& source) {
  ScreenChanges::mark();
  dataSource_ = source;
  needsReload_ = true;
  setNeedsLayout();
}

// The same object also serves as the scroll view's delegate. Heights can come from the delegate,
// so a new one makes the stored model stale.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
  ScreenChanges::mark();
  delegate_ = delegate;
  ScrollView::setDelegate(delegate);
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setRowHeight(double height) {
  ScreenChanges::mark();
  rowHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
  ScreenChanges::mark();
  sectionHeaderHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
  ScreenChanges::mark();
  sectionFooterHeight_ = height;
  needsReload_ = true;
  setNeedsLayout();
}

// The model stays valid here: positionSections() reads the view's current height anew and shifts
// the sections below it.
void TableView::setTableHeaderView(ViewPtr view) {
  ScreenChanges::mark();
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
  ScreenChanges::mark();
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  setNeedsLayout();
}

void TableView::setSectionIndexColor(std::optional<Color> color) {
  ScreenChanges::mark();
  sectionIndexColor_ = color;
  // The colour is put on the entries when they are built, so the index is dropped and
  // layoutSectionIndex() builds it again. The background below can be changed on the existing view
  // instead.
  if (indexView_) dropSectionIndex(), setNeedsLayout();
}

void TableView::setSectionIndexBackgroundColor(std::optional<Color> color) {
  ScreenChanges::mark();
  indexBackground_ = color;
  if (indexView_) indexView_->setBackgroundColor(color);
}

// ---- Reuse

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
  return cellPool_.dequeue(identifier);
}

// Unlike the overload above, this one does not return null when the pool has nothing to give: it
// logs the identifier and hands out a default cell.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier,
                                                const IndexPath& indexPath) {
  auto cell = cellPool_.dequeue(identifier);
  if (!cell) {
    Log::error("table: no cell class registered for \"" + identifier + "\" (row " +
               indexPath.describe() + ")");
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
  }
  // The cell comes at its row's size, so that what it lays out while it is filled fits the row.
  if (isValid(indexPath)) {
    cell->setFrame({0, rowTop(indexPath), bounds().width(),
                    sections_[indexPath.section].rows[indexPath.item]});
  }
  return cell;
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(
    const std::string& identifier) {
  return headerPool_.dequeue(identifier);
}

// ---- Model

void TableView::ensureModel() {
  // The flag is cleared before the data source is asked, so a callback that queries the table
  // returns here at once instead of starting a second read. Such a callback sees the sections read
  // so far.
  if (!needsReload_) return;
  needsReload_ = false;
  sections_.clear();
  indexTitles_.clear();
  // The entries of the index belong to the old titles, so it goes with them and is built again at
  // layout.
  dropSectionIndex();
  auto source = dataSource_.lock();
  if (!source) return;
  int count = std::max(0, source->numberOfSectionsInTableView(*this));
  for (int s = 0; s < count; ++s) sections_.push_back(readSection(s));
  indexTitles_ = source->sectionIndexTitlesForTableView(*this);
}

// Fills three parallel vectors with one entry per row: height, whether it is self-sizing, and
// whether it has been measured. They must keep the same length, so code that inserts or erases a
// row has to touch all three.
TableView::Section TableView::readSection(int section) {
  Section result;
  auto source = dataSource_.lock();
  int rows = source ? std::max(0, source->numberOfRowsInSection(*this, section)) : 0;
  for (int r = 0; r < rows; ++r) {
    bool automatic = false;
    result.rows.push_back(rowHeightFor(IndexPath::forRow(r, section), &automatic));
    result.automatic.push_back(automatic);
    result.measured.push_back(false);
  }
  result.header = headerHeightFor(section);
  result.footer = footerHeightFor(section);
  return result;
}

// The delegate's answer wins over rowHeight_. If the result is the automatic marker, an estimate
// stands in until layoutRows() measures the cell: first the delegate's, then estimatedRowHeight_,
// then the default cell height, skipping values that are not positive.
double TableView::rowHeightFor(const IndexPath& indexPath, bool* automatic) {
  auto delegate = delegate_.lock();
  std::optional<double> height =
      delegate ? delegate->heightForRowAtIndexPath(*this, indexPath) : std::nullopt;
  double value = height ? *height : rowHeight_;
  *automatic = value == kAutomaticDimension;
  // The marker is compared before this clamp, so clamping cannot hide it. Other negative heights
  // become 0, and such a row gets no cell.
  if (!*automatic) return std::max(0.0, value);
  auto estimate =
      delegate ? delegate->estimatedHeightForRowAtIndexPath(*this, indexPath) : std::nullopt;
  if (estimate && *estimate > 0) return *estimate;
  return estimatedRowHeight_ > 0 ? estimatedRowHeight_ : TableViewCell::kDefaultHeight;
}

double TableView::headerHeightFor(int section) {
  auto delegate = delegate_.lock();
  auto asked = delegate ? delegate->heightForHeaderInSection(*this, section) : std::nullopt;
  bool grouped = style_ == TableViewStyle::Grouped;
  // A negative answer means no opinion. In a grouped table 0 also falls through to the defaults,
  // so a screen that wants no header there returns a tiny positive height, which
  // layoutSupplementary() treats as hidden.
  if (asked && *asked >= 0 && !(grouped && *asked == 0)) return *asked;
  if (sectionHeaderHeight_ >= 0) return sectionHeaderHeight_;
  if (grouped) return kGroupedHeaderHeight;
  auto source = dataSource_.lock();
  // A plain table makes room by default just for a titled section. A delegate that supplies its
  // own header view must also give a height, there or through sectionHeaderHeight_, for the view
  // to show.
  return source && source->titleForHeaderInSection(*this, section) ? kPlainHeaderHeight : 0;
}

// Follows the same order as headerHeightFor(): delegate, table-wide height, then style default. A
// titled footer in a plain table shares the plain header's height.
double TableView::footerHeightFor(int section) {
  auto delegate = delegate_.lock();
  auto asked = delegate ? delegate->heightForFooterInSection(*this, section) : std::nullopt;
  bool grouped = style_ == TableViewStyle::Grouped;
  if (asked && *asked >= 0 && !(grouped && *asked == 0)) return *asked;
  if (sectionFooterHeight_ >= 0) return sectionFooterHeight_;
  if (grouped) return kGroupedFooterHeight;
  auto source = dataSource_.lock();
  return source && source->titleForFooterInSection(*this, section) ? kPlainHeaderHeight : 0;
}

// Stacks the table header, the sections and the table footer from 0 downwards. With a table header
// of 50, a section header of 28, two rows of 44 and no footer, the first section's top is 50 and
// the next one's is 50 + 28 + 88 = 166. Run it after a height changes and before using rowTop(),
// which relies on these tops.
void TableView::positionSections() {
  contentTop_ = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  double y = contentTop_;
  for (auto& section : sections_) {
    section.top = y;
    y += section.header + section.footer;
    for (double h : section.rows) y += h;
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  setContentSize({bounds().width(), y});
}

// Adds up the heights of the rows before this one, so the cost grows with the row number. The path
// must be valid and positionSections() must have run since the last height change.
double TableView::rowTop(const IndexPath& indexPath) const {
  const Section& section = sections_[indexPath.section];
  double y = section.top + section.header;
  for (int r = 0; r < indexPath.item; ++r) y += section.rows[r];
  return y;
}

bool TableView::isValid(const IndexPath& indexPath) const {
  return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) &&
         indexPath.item >= 0 &&
         indexPath.item < static_cast<int>(sections_[indexPath.section].rows.size());
}

int TableView::numberOfSections() {
  ensureModel();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureModel();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[section].rows.size());
}

long TableView::numberOfItemsForEmptyDataSet() const {
  // The model is filled on demand even for this const query, because the count would otherwise be
  // 0 until the first layout.
  auto* self = const_cast<TableView*>(this);
  self->ensureModel();
  long count = 0;
  for (auto& section : sections_) count += static_cast<long>(section.rows.size());
  return count;
}

// ---- Geometry

Rect TableView::rectForSection(int section) {
  ensureModel();
  // Positions are worked out again for each query, since the setters only schedule a layout and
  // the stored tops may be out of date.
  positionSections();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const Section& s = sections_[section];
  double height = s.header + s.footer;
  for (double h : s.rows) height += h;
  return {0, s.top, bounds().width(), height};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
  ensureModel();
  positionSections();
  if (!isValid(indexPath)) return {};
  return {0, rowTop(indexPath), bounds().width(),
          sections_[indexPath.section].rows[indexPath.item]};
}

Rect TableView::rectForHeaderInSection(int section) {
  Rect s = rectForSection(section);
  if (s.isEmpty() && section >= static_cast<int>(sections_.size())) return {};
  return {0, s.minY(), s.width(), sections_[section].header};
}

Rect TableView::rectForFooterInSection(int section) {
  Rect s = rectForSection(section);
  if (s.isEmpty() && section >= static_cast<int>(sections_.size())) return {};
  double footer = sections_[section].footer;
  // The footer closes the section, so its top is the section's bottom edge minus its own height.
  return {0, s.maxY() - footer, s.width(), footer};
}

// Looks at the y coordinate alone. A border belongs to the lower row: with rows of 44 starting at
// 0, y = 44 gives row 1. Points on headers, footers or outside the rows give no path.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureModel();
  positionSections();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    double y = sections_[s].top + sections_[s].header;
    for (int r = 0; r < static_cast<int>(sections_[s].rows.size()); ++r) {
      double h = sections_[s].rows[r];
      if (point.y >= y && point.y < y + h) return IndexPath::forRow(r, s);
      y += h;
    }
  }
  return std::nullopt;
}

// Extends the bounds by a margin above and below, so that cells exist shortly before they scroll
// into view. An empty table view gets an empty area and therefore no cells.
Rect TableView::visibleArea() const {
  Rect b = bounds();
  if (b.isEmpty()) return {};
  return {b.minX(), b.minY() - kVisibleMargin, b.width(), b.height() + 2 * kVisibleMargin};
}

// ---- Cells

void TableView::layoutRows() {
  // Creating a cell calls the data source and delegate, which may ask for cells and so come back
  // here. The inner call returns at once and sees the cells made so far.
  if (layingOut_) return;
  layingOut_ = true;
  // Holds the table until the end, in case a callback drops the last outside reference.
  auto keep = shared_from_this();
  ensureModel();
  double width = bounds().width();
  if (width != measuredWidth_) {
    // Self-sizing rows depend on the width: measure them again as they show.
    for (auto& section : sections_)
      std::fill(section.measured.begin(), section.measured.end(), false);
    measuredWidth_ = width;
  }
  // Measuring a self-sizing row can move the rows after it in or out of the area, so the pass
  // repeats until no height changes. The limit of 8 rounds bounds the work when newly shown rows
  // keep changing the layout.
  for (int round = 0; round < 8; ++round) {
    positionSections();
    Rect area = visibleArea();
    std::vector<IndexPath> gone;
    for (auto& [path, cell] : cells_) {
      if (!isValid(path) || !meets(rowTop(path), sections_[path.section].rows[path.item], area)) {
        gone.push_back(path);
      }
    }
    // Paths are collected first because recycle() erases from cells_, which would break the loop
    // above.
    for (auto& path : gone) recycle(path);
    bool changed = false;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
      Section& section = sections_[s];
      double y = section.top + section.header;
      for (int r = 0; r < static_cast<int>(section.rows.size()) && y < area.maxY(); ++r) {
        double h = section.rows[r];
        IndexPath path = IndexPath::forRow(r, s);
        if (meets(y, h, area)) {
          auto it = cells_.find(path);
          TableViewCellPtr cell = it != cells_.end() ? it->second : makeCell(path);
          if (section.automatic[r] && !section.measured[r]) {
            // Marked before measuring, so a row is measured once until its width, height or data
            // is reset.
            section.measured[r] = true;
            double measured = measure(*cell);
            // An estimate of 44 measured as 60 is stored at once, and the y step below already
            // uses 60 for the next row in this round. Tops of later sections are corrected by
            // positionSections() in the next round.
            if (measured != h) section.rows[r] = measured, changed = true;
          }
        }
        y += section.rows[r];
      }
    }
    if (!changed) break;
  }
  // Frames are set again at the end, because cells made in an early round may have been placed by
  // estimates that have since changed.
  for (auto& [path, cell] : cells_) {
    cell->setFrame({0, rowTop(path), width, sections_[path.section].rows[path.item]});
  }
  layingOut_ = false;
}

TableViewCellPtr TableView::makeCell(const IndexPath& indexPath) {
  auto source = dataSource_.lock();
  TableViewCellPtr cell = source ? source->cellForRowAtIndexPath(*this, indexPath) : nullptr;
  if (!cell) {
    Log::error("table: the data source gave no cell for row " + indexPath.describe());
    // A blank cell takes the row's place, so cells_ holds no null pointers and the layout can use
    // its entries unchecked.
    cell = std::make_shared<TableViewCell>();
  }
  cells_[indexPath] = cell;
  cell->setFrame(
      {0, rowTop(indexPath), bounds().width(), sections_[indexPath.section].rows[indexPath.item]});
  // Cells go in at the bottom, just above the background view if there is one, so that headers and
  // the section index stay on top of them.
  if (cell->superview().get() != this) insertSubview(cell, backgroundView_ ? 1 : 0);
  // A reused cell may still show another row's state, so editing and selection are set from the
  // table before the delegate sees it.
  applyState(*cell, indexPath);
  if (auto delegate = delegate_.lock()) delegate->willDisplayCell(*this, *cell, indexPath);
  return cell;
}

// Fits the content at the width it really gets, which contentFrameForWidth() derives from the
// cell's width. Content that reports no height falls back to the cell's own sizeThatFits().
// Rounding up, for example 43.2 to 44, keeps the content from being cut off.
double TableView::measure(TableViewCell& cell) {
  double width = bounds().width();
  Rect f = cell.frame();
  cell.setFrame({f.minX(), f.minY(), width, f.height()});
  double contentWidth = cell.contentFrameForWidth(width).width();
  double height = cell.contentView()->systemLayoutSizeFitting(contentWidth).height;
  if (height <= 0) height = cell.sizeThatFits({width, 0}).height;
  return std::ceil(height);
}

void TableView::applyState(TableViewCell& cell, const IndexPath& indexPath) {
  cell.setEditing(editing_, false);
  cell.setSelected(selected_.count(indexPath) > 0, false);
}

// The path is taken by value because the caller's reference might point into the map entry erased
// here. The entry goes before the delegate is told, so a callback no longer finds the cell in the
// table. selected_ is left alone: the row stays selected and applyState() shows it when a cell is
// made again.
void TableView::recycle(IndexPath indexPath) {
  auto it = cells_.find(indexPath);
  if (it == cells_.end()) return;
  auto cell = it->second;
  cells_.erase(it);
  cell->setShowsDeleteConfirmation(false);
  cell->removeFromSuperview();
  if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, indexPath);
  cell->setSelected(false, false);
  cellPool_.enqueue(cell);
}

void TableView::recycleAll() {
  while (!cells_.empty()) {
    IndexPath path = cells_.begin()->first;  // recycle() erases the entry
    recycle(path);
  }
  for (auto* views : {&headers_, &footers_}) {
    for (auto& [section, view] : *views) {
      view->removeFromSuperview();
      headerPool_.enqueue(std::dynamic_pointer_cast<TableViewHeaderFooterView>(view));
    }
    views->clear();
  }
}

// Lays out first, so the answer matches the current scroll position. Rows without a cell, those
// beyond the visible area and its margin, give null.
TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  layoutRows();
  auto it = cells_.find(indexPath);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
  std::vector<TableViewCellPtr> result;
  for (auto& path : indexPathsForVisibleRows()) result.push_back(cells_[path]);
  return result;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutRows();
  std::vector<IndexPath> result;
  // cells_ also holds rows in the margin around the bounds, so they are filtered here against the
  // bounds themselves.
  Rect b = bounds();
  for (auto& [path, cell] : cells_) {
    if (meets(cell->frame().minY(), cell->frame().height(), b)) result.push_back(path);
  }
  return result;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  for (auto& [path, shown] : cells_) {
    if (shown.get() == &cell) return path;
  }
  return std::nullopt;
}

// Climbs from the view through its ancestors. A cell counts only if it sits directly in this
// table, so for a view in a table nested inside a row the search passes the inner cell and finds
// the outer one.
std::optional<IndexPath> TableView::indexPathForView(const View& view) {
  for (const View* v = &view; v; v = v->superview().get()) {
    if (auto* cell = dynamic_cast<const TableViewCell*>(v);
        cell && cell->superview().get() == this) {
      return indexPathForCell(*cell);
    }
  }
  return std::nullopt;
}

// Returns null when the section has no header view or its header is outside the laid-out area.
ViewPtr TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

ViewPtr TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position,
                                       bool animated) {
  // This call also fills the model, so it has to come before the isValid() check.
  Rect row = rectForRowAtIndexPath(indexPath);
  if (!isValid(indexPath)) {
    Log::error("table: no row " + indexPath.describe() + " to scroll to");
    return;
  }
  setContentOffset(offsetShowing(row, position), animated);
}

// ---- Headers, footers, index

ViewPtr TableView::makeHeaderFooter(int section, bool header) {
  auto delegate = delegate_.lock();
  ViewPtr view = delegate ? (header ? delegate->viewForHeaderInSection(*this, section)
                                    : delegate->viewForFooterInSection(*this, section))
                          : nullptr;
  if (view) return view;
  auto source = dataSource_.lock();
  auto title = source ? (header ? source->titleForHeaderInSection(*this, section)
                                : source->titleForFooterInSection(*this, section))
                      : std::nullopt;
  if (!title) return nullptr;
  auto titled = headerPool_.dequeue(kTitleHeaderIdentifier);
  titled->textLabel()->setText(*title);
  return titled;
}

void TableView::layoutSupplementary(const Rect& area) {
  double stickTop = bounds().minY() + adjustedContentInset().top;
  double width = bounds().width();
  for (bool header : {true, false}) {
    auto& views = header ? headers_ : footers_;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
      const Section& section = sections_[s];
      double rows = 0;
      for (double h : section.rows) rows += h;
      double height = header ? section.header : section.footer;
      double y = header ? section.top : section.top + section.header + rows;
      if (header && style_ == TableViewStyle::Plain) {
        // A plain table's header stays at the top while its section scrolls under it.
        y = std::max(y, std::min(stickTop, section.top + section.header + rows - height));
      }
      auto it = views.find(s);
      bool shown = height > kHiddenHeight && meets(y, height, area);
      if (!shown) {
        if (it != views.end()) {
          it->second->removeFromSuperview();
          headerPool_.enqueue(std::dynamic_pointer_cast<TableViewHeaderFooterView>(it->second));
          views.erase(it);
        }
        continue;
      }
      ViewPtr view = it != views.end() ? it->second : makeHeaderFooter(s, header);
      // Nothing is stored for a section without a view, so the delegate and data source are asked
      // again at the next layout.
      if (!view) continue;
      views[s] = view;
      view->setFrame({0, y, width, height});
      if (view->superview().get() != this) addSubview(view);
    }
  }
}

// Both views keep the height their owner gave them and take the table's width. The footer is
// placed from the content height, so this must run after layoutRows() has settled it: a content
// height of 500 and a footer of 40 give a top of 460.
void TableView::layoutTableHeaderFooter() {
  double width = bounds().width();
  if (tableHeaderView_) {
    tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
    if (tableHeaderView_->superview().get() != this) addSubview(tableHeaderView_);
  }
  if (tableFooterView_) {
    double h = tableFooterView_->frame().height();
    tableFooterView_->setFrame({0, contentSize().height - h, width, h});
    if (tableFooterView_->superview().get() != this) addSubview(tableFooterView_);
  }
}

std::vector<std::string> TableView::sectionIndexTitles() {
  ensureModel();
  return indexTitles_;
}

// The data source maps a title to its section, as titles and sections need not match one to one.
// An answer outside the model is ignored.
void TableView::tapSectionIndex(int index) {
  auto source = dataSource_.lock();
  if (!source || index < 0 || index >= static_cast<int>(indexTitles_.size())) return;
  int section = source->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
  if (section < 0 || section >= static_cast<int>(sections_.size())) return;
  setContentOffset(offsetShowing(rectForSection(section), ScrollPosition::Top));
}

void TableView::dropSectionIndex() {
  // Taken out of the table too: a new index (new titles or colour) replaces it.
  if (!indexView_) return;
  indexView_->removeFromSuperview();
  indexView_.reset();
}

void TableView::layoutSectionIndex() {
  if (indexTitles_.empty()) {
    dropSectionIndex();
    return;
  }
  if (!indexView_) {
    indexView_ = std::make_shared<View>();
    indexView_->setName("section-index");
    indexView_->setBackgroundColor(indexBackground_);
    // The table owns the index and thereby the entries and their handlers, so a strong pointer in
    // the handler would form a cycle and keep the table alive.
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < static_cast<int>(indexTitles_.size()); ++i) {
      auto entry = Button::make();
      entry->setTitle(indexTitles_[i]);
      entry->setTitleColor(sectionIndexColor_ ? *sectionIndexColor_ : Color::rgb(0, 122, 255));
      entry->titleLabel()->setFont(Font::boldSystem(11));
      entry->addTarget(
          [weak, i](Control&) {
            if (auto table = std::static_pointer_cast<TableView>(weak.lock())) {
              table->tapSectionIndex(i);
            }
          },
          ControlEventTouchUpInside);
      indexView_->addSubview(entry);
    }
  }
  // The frame follows the bounds, which move with scrolling, so the index appears to stand still
  // at the right edge while the rows move.
  Rect b = bounds();
  EdgeInsets in = adjustedContentInset();
  double height = std::max(0.0, b.height() - in.top - in.bottom);
  indexView_->setFrame(
      {b.minX() + b.width() - kIndexWidth, b.minY() + in.top, kIndexWidth, height});
  double total = kIndexEntryHeight * static_cast<double>(indexTitles_.size());
  // Centres the entries: 26 titles need 26 * 16 = 416, so in a height of 600 they start at 92. If
  // they do not fit, they start at 0 and run past the bottom.
  double y = std::round(std::max(0.0, (height - total) / 2));
  for (auto& entry : indexView_->subviews()) {
    entry->setFrame({0, y, kIndexWidth, kIndexEntryHeight});
    y += kIndexEntryHeight;
  }
  if (indexView_->superview().get() != this) addSubview(indexView_);
  // Headers and footers are added on top as they appear and would cover the index, so it is
  // brought forward again when it is no longer last.
  if (subviews().back() != indexView_) bringSubviewToFront(indexView_);
}

void TableView::setBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Kept at the very bottom; makeCell() relies on this when it inserts cells at position 1.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

// The order matters. Measuring rows changes the content size and section tops that the following
// steps read, and the index comes last so that it ends up in front.
void TableView::layoutContent() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  layoutRows();
  layoutTableHeaderFooter();
  layoutSupplementary(visibleArea());
  layoutSectionIndex();
}

// ---- Data changes

void TableView::reloadData() {
  auto keep = shared_from_this();
  hideDeleteConfirmation();
  // Cells are returned while the old model still stands, so the delegate hears about the paths
  // they were shown at.
  recycleAll();
  selected_.clear();
  needsReload_ = true;
  ensureModel();
  setNeedsLayout();
  reloadEmptyDataSet();
}

void TableView::afterRowChange() {
  setNeedsLayout();
  reloadEmptyDataSet();
}

// Asks the data source for its counts again and compares them with the edited model. Heights are
// not compared. Without a data source just an empty model matches.
bool TableView::countsMatch() {
  auto source = dataSource_.lock();
  if (!source) return sections_.empty();
  if (source->numberOfSectionsInTableView(*this) != static_cast<int>(sections_.size())) {
    return false;
  }
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    if (source->numberOfRowsInSection(*this, s) != static_cast<int>(sections_[s].rows.size())) {
      return false;
    }
  }
  return true;
}

// Renumbers the shown cells and the selection after rows move. The function gives a path's new
// place, or nothing if the row is gone, in which case its cell is recycled and its selection
// dropped. Headers and footers are keyed by section and are not renumbered here.
void TableView::remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& move) {
  std::map<IndexPath, TableViewCellPtr> cells;
  std::vector<IndexPath> gone;
  for (auto& [path, cell] : cells_) {
    if (auto to = move(path)) {
      cells[*to] = cell;
    } else {
      gone.push_back(path);
    }
  }
  // recycle() looks cells up by their old paths, so it must run before cells_ is replaced.
  for (auto& path : gone) recycle(path);
  cells_ = std::move(cells);
  std::set<IndexPath> selected;
  for (auto& path : selected_) {
    if (auto to = move(path)) selected.insert(*to);
  }
  selected_ = std::move(selected);
}

// Gives back the cells of these rows and asks for their heights again; the next layout requests
// new cells. The selection is kept, and paths outside the model are skipped.
void TableView::reloadRows(const std::vector<IndexPath>& indexPaths) {
  ensureModel();
  for (auto& path : indexPaths) {
    if (!isValid(path)) continue;
    recycle(path);
    bool automatic = false;
    auto& section = sections_[path.section];
    section.rows[path.item] = rowHeightFor(path, &automatic);
    section.automatic[path.item] = automatic;
    section.measured[path.item] = false;
  }
  afterRowChange();
}

void TableView::reloadSections(const std::set<int>& sections) {
  ensureModel();
  for (int s : sections) {
    if (s < 0 || s >= static_cast<int>(sections_.size())) continue;
    // Mapping the section's paths to nothing recycles its cells and clears its selection, while
    // the other sections keep theirs.
    remap([s](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section == s) return std::nullopt;
      return p;
    });
    for (auto* views : {&headers_, &footers_}) {
      if (auto it = views->find(s); it != views->end()) {
        it->second->removeFromSuperview();
        views->erase(it);
      }
    }
    sections_[s] = readSection(s);
  }
  if (!countsMatch()) {
    Log::error("table: row counts changed outside the reloaded sections; reloading everything");
    reloadData();
    return;
  }
  afterRowChange();
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths) {
  if (needsReload_) return reloadData();
  auto sorted = indexPaths;
  // Paths are positions in the finished table, so they are applied from the top down. Inserting 1
  // and 2 into A, B gives A, x, B and then A, x, y, B. Each height is thus asked for at the row's
  // final path.
  std::sort(sorted.begin(), sorted.end());
  for (auto& path : sorted) {
    if (path.section < 0 || path.section >= static_cast<int>(sections_.size()) || path.item < 0 ||
        path.item > static_cast<int>(sections_[path.section].rows.size())) {
      Log::error("table: cannot insert row " + path.describe() + "; reloading everything");
      return reloadData();
    }
    remap([&](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section == path.section && p.item >= path.item)
        return IndexPath::forRow(p.item + 1, p.section);
      return p;
    });
    bool automatic = false;
    auto& section = sections_[path.section];
    double height = rowHeightFor(path, &automatic);
    section.rows.insert(section.rows.begin() + path.item, height);
    section.automatic.insert(section.automatic.begin() + path.item, automatic);
    section.measured.insert(section.measured.begin() + path.item, false);
  }
  if (!countsMatch()) {
    Log::error("table: the data source's row counts do not match the inserted rows");
    return reloadData();
  }
  afterRowChange();
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths) {
  if (needsReload_) return reloadData();
  auto sorted = indexPaths;
  // Paths are positions before the deletion, so they are applied from the bottom up. Removing 3
  // and then 1 from A, B, C, D leaves A, C; the other way round, 3 would no longer exist after the
  // first step. Duplicates are removed next, as a repeated path would delete a further row.
  std::sort(sorted.rbegin(), sorted.rend());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (auto& path : sorted) {
    if (!isValid(path)) {
      Log::error("table: cannot delete row " + path.describe() + "; reloading everything");
      return reloadData();
    }
    remap([&](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section != path.section || p.item < path.item) return p;
      if (p.item == path.item) return std::nullopt;
      return IndexPath::forRow(p.item - 1, p.section);
    });
    auto& section = sections_[path.section];
    section.rows.erase(section.rows.begin() + path.item);
    section.automatic.erase(section.automatic.begin() + path.item);
    section.measured.erase(section.measured.begin() + path.item);
  }
  if (!countsMatch()) {
    Log::error("table: the data source's row counts do not match the deleted rows");
    return reloadData();
  }
  afterRowChange();
}

void TableView::insertSections(const std::set<int>& sections) {
  if (needsReload_) return reloadData();
  for (int s : sections) {
    if (s < 0 || s > static_cast<int>(sections_.size())) return reloadData();
    remap([s](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section >= s) return IndexPath::forRow(p.item, p.section + 1);
      return p;
    });
    sections_.insert(sections_.begin() + s, readSection(s));
  }
  // Header and footer views are stored by section number and would now belong to the wrong
  // sections, so the views are given back and made again at layout. The selection was already
  // moved by remap() and survives.
  recycleAll();
  if (!countsMatch()) return reloadData();
  afterRowChange();
}

void TableView::deleteSections(const std::set<int>& sections) {
  if (needsReload_) return reloadData();
  // Goes from the highest number down, so that removing one section does not shift those still to
  // be removed.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    int s = *it;
    if (s < 0 || s >= static_cast<int>(sections_.size())) return reloadData();
    remap([s](const IndexPath& p) -> std::optional<IndexPath> {
      if (p.section == s) return std::nullopt;
      if (p.section > s) return IndexPath::forRow(p.item, p.section - 1);
      return p;
    });
    sections_.erase(sections_.begin() + s);
  }
  recycleAll();
  if (!countsMatch()) return reloadData();
  afterRowChange();
}

// Asks for row, header and footer heights again without replacing any cells, so rows can grow or
// shrink in place. Row counts are not compared with the data source here.
void TableView::endUpdates() {
  ensureModel();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    auto& section = sections_[s];
    for (int r = 0; r < static_cast<int>(section.rows.size()); ++r) {
      bool automatic = false;
      double height = rowHeightFor(IndexPath::forRow(r, s), &automatic);
      // A self-sizing row keeps its last height until it is measured again, which avoids a jump
      // back to the estimate.
      if (!automatic) section.rows[r] = height;
      section.automatic[r] = automatic;
      section.measured[r] = false;
    }
    section.header = headerHeightFor(s);
    section.footer = footerHeightFor(s);
  }
  afterRowChange();
}

// ---- Selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

// selected_ is the record of the selection, and a cell merely mirrors it. A row without a cell can
// be selected too; makeCell() shows it later. The delegate is not told here, so callers that act
// for the user must do so.
void TableView::setRowSelected(const IndexPath& indexPath, bool selected, bool animated) {
  ScreenChanges::mark();
  if (selected) {
    selected_.insert(indexPath);
  } else {
    selected_.erase(indexPath);
  }
  if (auto it = cells_.find(indexPath); it != cells_.end())
    it->second->setSelected(selected, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     ScrollPosition position) {
  ensureModel();
  bool multiple = editing_ ? allowsMultipleDuringEditing_ : allowsMultipleSelection_;
  // Without a path the whole selection is cleared, even where several rows may be selected. In
  // single selection the old row is deselected before the new path is checked, so an invalid path
  // leaves nothing selected.
  if (!indexPath || !multiple) {
    // Iterates over a copy, because setRowSelected() erases from selected_.
    for (auto& path : indexPathsForSelectedRows()) {
      if (path != indexPath) setRowSelected(path, false, animated);
    }
  }
  if (!indexPath || !isValid(*indexPath)) return;
  setRowSelected(*indexPath, true, animated);
  if (position != ScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  setRowSelected(indexPath, false, animated);
}

// Handles a tap by the user and, unlike selectRowAtIndexPath(), reports changes to the delegate.
// With multiple selection a tap on a selected row deselects it. With single selection the other
// rows are deselected and reported first, and a tap on the selected row reports it as selected
// again.
void TableView::cellWasTapped(TableViewCell& cell) {
  auto keep = shared_from_this();
  auto path = indexPathForCell(cell);
  if (!path) return;
  bool multiple = false;
  if (editing_) {
    if (!allowsSelectionDuringEditing_ && !allowsMultipleDuringEditing_) return;
    multiple = allowsMultipleDuringEditing_;
  } else {
    if (!allowsSelection_) return;
    multiple = allowsMultipleSelection_;
  }
  auto delegate = delegate_.lock();
  if (multiple && selected_.count(*path)) {
    setRowSelected(*path, false, true);
    if (delegate) delegate->didDeselectRowAtIndexPath(*this, *path);
    return;
  }
  if (!multiple) {
    for (auto& other : indexPathsForSelectedRows()) {
      if (other == *path) continue;
      setRowSelected(other, false, true);
      if (delegate) delegate->didDeselectRowAtIndexPath(*this, other);
    }
  }
  setRowSelected(*path, true, true);
  if (delegate) delegate->didSelectRowAtIndexPath(*this, *path);
}

// ---- Editing

void TableView::setEditing(bool editing, bool animated) {
  ScreenChanges::mark();
  if (editing_ == editing) return;
  editing_ = editing;
  hideDeleteConfirmation();
  // Editing has its own selection rules, so the selection does not carry over in either direction.
  // Cells made later take the mode from applyState().
  for (auto& path : indexPathsForSelectedRows()) setRowSelected(path, false, animated);
  for (auto& [path, cell] : cells_) cell->setEditing(editing, animated);
  setNeedsLayout();
}

// Passes the edit on to the data source and leaves the model untouched; the rows change when the
// data source calls back, for example with deleteRows(). True means the edit was handed over.
// Without a style from the delegate the row is deleted, while None refuses the edit.
bool TableView::commitEditingByUser(const IndexPath& indexPath) {
  auto keep = shared_from_this();
  ensureModel();
  auto source = dataSource_.lock();
  if (!source || !isValid(indexPath) || !source->canEditRowAtIndexPath(*this, indexPath)) {
    return false;
  }
  auto delegate = delegate_.lock();
  auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, indexPath) : std::nullopt;
  TableViewCellEditingStyle chosen = style ? *style : TableViewCellEditingStyle::Delete;
  if (chosen == TableViewCellEditingStyle::None) return false;
  source->commitEditingStyle(*this, chosen, indexPath);
  return true;
}

// Swiping needs a shown cell, a table that is not in editing mode, and a data source that supports
// it and allows editing this row. The delegate can still rule it out by naming a style other than
// Delete.
bool TableView::canSwipeToDelete(const TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  auto source = dataSource_.lock();
  if (!path || !source || editing_ || !source->supportsSwipeToDelete(*this) ||
      !source->canEditRowAtIndexPath(*this, *path)) {
    return false;
  }
  auto delegate = delegate_.lock();
  auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, *path) : std::nullopt;
  return !style || *style == TableViewCellEditingStyle::Delete;
}

void TableView::showDeleteConfirmation(TableViewCell& cell) {
  if (!canSwipeToDelete(cell)) return;
  // Closes the confirmation on the previous cell first, so that one row at a time asks for it.
  hideDeleteConfirmation();
  cell.setShowsDeleteConfirmation(true);
  confirmingDelete_ = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
}

void TableView::hideDeleteConfirmation() {
  if (auto cell = confirmingDelete_.lock()) cell->setShowsDeleteConfirmation(false);
  confirmingDelete_.reset();
}

std::optional<IndexPath> TableView::indexPathForDeleteConfirmation() {
  auto cell = confirmingDelete_.lock();
  // The cell's own flag is checked as well, since recycle() turns it off without clearing
  // confirmingDelete_.
  return cell && cell->showsDeleteConfirmation() ? indexPathForCell(*cell) : std::nullopt;
}

void TableView::deleteConfirmed(TableViewCell& cell) {
  auto keep = shared_from_this();
  // The path is looked up before the commit, which may remove the cell from the table.
  auto path = indexPathForCell(cell);
  hideDeleteConfirmation();
  if (path) commitEditingByUser(*path);
}

void TableView::describe(std::vector<std::string>& facts) const {
  ScrollView::describe(facts);
  if (style_ == TableViewStyle::Grouped) facts.push_back("grouped");
  if (editing_) facts.push_back("editing");
  if (!selected_.empty()) {
    std::string text = "selected=";
    // The prefix "selected=" has 9 characters, so a longer text already holds a path and needs a
    // comma before the next one.
    for (auto& path : selected_) text += (text.size() > 9 ? "," : "") + path.describe();
    facts.push_back(text);
  }
}

}  // namespace platform
