#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

namespace platform {

class TableView;

// Where a table's rows come from.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  virtual TableViewCellPtr cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) {
    return std::nullopt;
  }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, int) {
    return std::nullopt;
  }
  // The section index at the right edge.
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) {
    return index;
  }
  virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
  // Whether a swipe on an editable row offers its delete button. A data source that commits
  // deletes says yes (on the phone, implementing the commit is what offers the swipe).
  virtual bool supportsSwipeToDelete(TableView&) { return false; }
};

// What a table asks and tells about its rows. An absent answer means the table's own value.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return std::nullopt;
  }
  // A grouped table takes 0 as "the default height": the smallest positive height hides one.
  virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
  virtual ViewPtr viewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual ViewPtr viewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(TableView&,
                                                                                 const IndexPath&) {
    return std::nullopt;
  }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// A list of rows in sections, as on the phone: only the rows in the visible rectangle (plus a
// margin) have cells, made by the data source and given back to the reuse pool as they scroll
// out; headers of a plain table stay at the top of their section while it scrolls. Row heights
// are fixed (rowHeight or the delegate's) or, with kAutomaticDimension, measured from the
// cell's content under its constraints when the row first shows (estimated until then).
// Changes to rows (reload, insert, delete) take effect at once; animations are not shown.
// Like the phone's, a table bounces vertically even when its rows do not fill it.
class TableView : public ScrollView {
 public:
  bool sizesContentFromConstraints() const override { return false; }
  static constexpr double kAutomaticDimension = -1;
  // Rows this far outside the visible rectangle have cells too.
  static constexpr double kVisibleMargin = 50;
  static constexpr double kPlainHeaderHeight = 28;
  static constexpr double kGroupedHeaderHeight = 35;
  static constexpr double kGroupedFooterHeight = 17.5;
  static constexpr double kIndexWidth = 16;

  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(const Rect& frame, TableViewStyle style) : TableView(style) { setFrame(frame); }

  TableViewStyle style() const { return style_; }
  void setDataSource(const std::shared_ptr<TableViewDataSource>& source);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  // ---- Sizes
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = height;
    ScreenChanges::mark();
  }
  // kAutomaticDimension: the style's default.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  // Lies under the rows and fills the table's visible area.
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  // The table's header and footer keep their own height; their width is the table's.
  const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(ViewPtr view);
  const ViewPtr& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(ViewPtr view);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    ScreenChanges::mark();
  }
  const std::optional<Color>& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> color) {
    separatorColor_ = color;
    ScreenChanges::mark();
  }
  const std::optional<Color>& sectionIndexColor() const { return sectionIndexColor_; }
  void setSectionIndexColor(std::optional<Color> color);
  const std::optional<Color>& sectionIndexBackgroundColor() const { return indexBackground_; }
  void setSectionIndexBackgroundColor(std::optional<Color> color);

  // ---- Cells and reuse
  template <class Cell>
  void registerCellClass(const std::string& identifier) {
    cellPool_.registerFactory(identifier, ReusePool<TableViewCell>::factoryFor<Cell>(
                                              identifier, TableViewCellStyle::Default));
  }
  void registerCellFactory(const std::string& identifier,
                           ReusePool<TableViewCell>::Factory factory) {
    cellPool_.registerFactory(identifier, std::move(factory));
  }
  template <class HeaderView>
  void registerHeaderFooterClass(const std::string& identifier) {
    headerPool_.registerFactory(
        identifier, ReusePool<TableViewHeaderFooterView>::factoryFor<HeaderView>(identifier));
  }
  // A cell waiting for reuse (prepared), else a new one of the registered class, else nothing.
  TableViewCellPtr dequeueReusableCell(const std::string& identifier);
  // The same, for a row: an unregistered identifier is logged and gets a plain cell.
  TableViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(
      const std::string& identifier);

  // ---- Data
  // Asks the data source again for everything; clears the selection.
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& indexPaths);
  void reloadSections(const std::set<int>& sections);
  // The data source must already answer the new counts; a mismatch is logged and the whole table
  // is read again. Selected rows move with their rows.
  void insertRows(const std::vector<IndexPath>& indexPaths);
  void deleteRows(const std::vector<IndexPath>& indexPaths);
  void insertSections(const std::set<int>& sections);
  void deleteSections(const std::set<int>& sections);
  // Row heights are read again (screens change a height between the two).
  void beginUpdates() {}
  void endUpdates();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  long numberOfItemsForEmptyDataSet() const override;

  // ---- Geometry
  Rect rectForSection(int section);
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);

  // ---- Cells on screen
  // The cell of a row while it has one.
  TableViewCellPtr cellForRowAtIndexPath(const IndexPath& indexPath);
  // Cells of rows that meet the visible rectangle, in row order.
  std::vector<TableViewCellPtr> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  // The row whose cell holds `view` (a button in a cell).
  std::optional<IndexPath> indexPathForView(const View& view);
  ViewPtr headerViewForSection(int section);
  ViewPtr footerViewForSection(int section);
  void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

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
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) {
    allowsSelectionDuringEditing_ = allows;
    ScreenChanges::mark();
  }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool allows) {
    allowsMultipleDuringEditing_ = allows;
  }
  std::optional<IndexPath> indexPathForSelectedRow() const;
  // In row order; empty when nothing is selected.
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  // In code: the delegate is not told. Single selection replaces the selected row.
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                            ScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

  // ---- Editing
  bool isEditing() const { return editing_; }
  // Clears the selection, and tells every cell.
  void setEditing(bool editing, bool animated = false);
  // A person deletes (or inserts) a row with its editing control or a swipe: the data source
  // commits it when it lets the row be edited. False when the row cannot be edited.
  bool commitEditingByUser(const IndexPath& indexPath);

  // ---- Swipe to delete: a swipe to the left on a row shows its delete button (one row at a
  // time); a tap on the button commits the delete through the data source, which may refuse
  // by keeping the row. Editing and reloading hide the button; a row that scrolls out loses it.
  bool canSwipeToDelete(const TableViewCell& cell);
  void showDeleteConfirmation(TableViewCell& cell);
  void hideDeleteConfirmation();
  std::optional<IndexPath> indexPathForDeleteConfirmation();
  // The cell's delete button was tapped.
  void deleteConfirmed(TableViewCell& cell);

  // ---- For cells and the section index
  void cellWasTapped(TableViewCell& cell);
  // Scrolls to the section of the index entry at `index` (a tap on the section index).
  void tapSectionIndex(int index);
  std::vector<std::string> sectionIndexTitles();

  void describe(std::vector<std::string>& facts) const override;

 protected:
  void layoutContent() override;

 private:
  struct Section {
    double top = 0;  // where the header starts
    double header = 0;
    double footer = 0;
    std::vector<double> rows;
    std::vector<bool> automatic;  // measured from the cell
    std::vector<bool> measured;
  };

  void ensureModel();
  Section readSection(int section);
  double rowHeightFor(const IndexPath& indexPath, bool* automatic);
  double headerHeightFor(int section);
  double footerHeightFor(int section);
  void positionSections();
  double rowTop(const IndexPath& indexPath) const;
  bool isValid(const IndexPath& indexPath) const;
  void layoutRows();
  TableViewCellPtr makeCell(const IndexPath& indexPath);
  double measure(TableViewCell& cell);
  void recycle(IndexPath indexPath);  // by value: callers pass keys of cells_
  void recycleAll();
  void layoutSupplementary(const Rect& area);
  ViewPtr makeHeaderFooter(int section, bool header);
  void layoutTableHeaderFooter();
  void layoutSectionIndex();
  void dropSectionIndex();
  void applyState(TableViewCell& cell, const IndexPath& indexPath);
  void setRowSelected(const IndexPath& indexPath, bool selected, bool animated);
  // Moves cells and selected rows to new index paths (nothing: the row is gone).
  void remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& move);
  bool countsMatch();
  void afterRowChange();
  Rect visibleArea() const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = TableViewCell::kDefaultHeight;
  double estimatedRowHeight_ = TableViewCell::kDefaultHeight;
  double sectionHeaderHeight_ = kAutomaticDimension;
  double sectionFooterHeight_ = kAutomaticDimension;
  ViewPtr backgroundView_;
  ViewPtr tableHeaderView_;
  ViewPtr tableFooterView_;
  std::weak_ptr<TableViewCell> confirmingDelete_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor_;
  std::optional<Color> sectionIndexColor_;
  std::optional<Color> indexBackground_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool allowsSelectionDuringEditing_ = false;
  bool allowsMultipleDuringEditing_ = false;
  bool editing_ = false;

  bool needsReload_ = true;
  std::vector<Section> sections_;
  double contentTop_ = 0;  // below the table header view
  std::map<IndexPath, TableViewCellPtr> cells_;
  std::map<int, ViewPtr> headers_;
  std::map<int, ViewPtr> footers_;
  std::set<IndexPath> selected_;
  std::vector<std::string> indexTitles_;
  std::shared_ptr<View> indexView_;
  ReusePool<TableViewCell> cellPool_;
  ReusePool<TableViewHeaderFooterView> headerPool_;
  bool layingOut_ = false;
  double measuredWidth_ = -1;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace platform
