/*
 * Drives a TableView inside a real window and checks which rows have cells, what those cells show,
 * and how selection, editing, swiping, headers, the section index and row heights behave. The
 * fixture puts a 440-point-high plain table over a shared Rows object that acts as both data
 * source and delegate. A test changes the data in Rows first, then tells the table, lays out
 * through the driver, and reads the result back from the screen or the table. Two file-level
 * counters, reset for each test, show how many cells were built and how many were reused. Later
 * tests swap in other data sources for swiping, recorded sizes and self-sizing rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::ScreenDriver;

namespace {

// The table builds the cells itself from a registered class, so a test has no handle on them;
// these counters are how it sees building and reuse. The fixture's constructor must zero them,
// because they outlive a single test.
int preparedForReuse = 0;
int cellsMade = 0;

class RowCell : public TableViewCell {
 public:
  RowCell(TableViewCellStyle style, std::string identifier)
      : TableViewCell(style, std::move(identifier)) {
    ++cellsMade;
  }
  void prepareForReuse() override { ++preparedForReuse; }
};

// Rows named by text, in sections; records what the table tells it.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  // The table's counts and texts are read from here. Change it before calling insertRows,
  // deleteRows or a reload, so that the count the table asks for agrees with the change it is
  // told.
  std::vector<std::vector<std::string>> sections;
  std::vector<std::string> titles;
  std::vector<std::string> events;
  // Used for headers and footers alike. Left empty, it leaves the height to the table; a value,
  // even 0, is handed over as the answer.
  std::optional<double> headerHeight;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(TableView&, int section) override {
    return static_cast<int>(sections[section].size());
  }
  // The identifier "row" must have been registered on the asking table. A reused cell still
  // carries its former row's text, so the text is set on each call.
  TableViewCellPtr cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    auto cell = table.dequeueReusableCell("row", path);
    cell->textLabel()->setText(sections[path.section][path.item]);
    return cell;
  }
  // Sections beyond the end of `titles` get no title, so an empty `titles` means a table without
  // titled headers.
  std::optional<std::string> titleForHeaderInSection(TableView&, int section) override {
    if (section < static_cast<int>(titles.size())) return titles[section];
    return std::nullopt;
  }
  // The header titles double as the index entries, so clearing `titles` takes away both.
  std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
  std::optional<double> heightForHeaderInSection(TableView&, int) override { return headerHeight; }
  std::optional<double> heightForFooterInSection(TableView&, int) override { return headerHeight; }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
    events.push_back("select " + path.describe());
  }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
    events.push_back("deselect " + path.describe());
  }
  // The row leaves the data before the table hears of it: with 100 rows, the table then finds 99,
  // which matches one deletion. `path` stays usable after the erase because it names a position,
  // not an element.
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle,
                          const IndexPath& path) override {
    sections[path.section].erase(sections[path.section].begin() + path.item);
    table.deleteRows({path});
  }
};

// The number in the text is the row's starting position, so numbered(3) gives "Row 0", "Row 1",
// "Row 2". After a delete or insert, text and position differ, which makes a shifted row visible.
std::vector<std::string> numbered(int count, const std::string& prefix = "Row ") {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back(prefix + std::to_string(i));
  return rows;
}

class TableViewTest : public ::testing::Test {
 protected:
  // The members below are already built when this body runs. The counters are zeroed before the
  // layout at the end, so the cells made for the first screenful count towards the test.
  TableViewTest() {
    preparedForReuse = cellsMade = 0;
    window->makeKeyAndVisible();
    rows->sections = {numbered(100)};
    table->registerCellClass<RowCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    driver.layout();
  }

  // Each shown cell shows its own row's text (of `source`, else of `rows`).
  void expectCellsShowTheirRows(const Rows* source = nullptr) {
    if (!source) source = rows.get();
    // Goes from cell to path to data, so it catches a reused cell that kept an old text as well as
    // a cell the table maps to the wrong row. The ASSERT leaves only this helper; the calling test
    // goes on.
    for (auto& cell : table->visibleCells()) {
      auto path = table->indexPathForCell(*cell);
      ASSERT_TRUE(path);
      EXPECT_EQ(cell->textLabel()->text(), source->sections[path->section][path->item]);
    }
  }

  platform::testing::TestHome home;
  ScreenDriver driver;
  WindowPtr window = std::make_shared<Window>(Rect{0, 0, 375, 667});
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  // Rows are 44 points high here, so 440 points show exactly ten of them. The offsets in the tests
  // below build on that.
  TableViewPtr table = std::make_shared<TableView>(Rect{0, 0, 375, 440}, TableViewStyle::Plain);
};

TEST_F(TableViewTest, OnlyRowsNearTheVisibleRectangleHaveCells) {
  // 100 rows of 44 points make 4400.
  EXPECT_EQ(table->contentSize(), (Size{375, 4400}));
  EXPECT_TRUE(driver.findText("Row 0"));
  EXPECT_TRUE(driver.findText("Row 9"));
  EXPECT_FALSE(driver.findText("Row 30"));
  EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10u);
  // Ten visible rows and the margin's two.
  EXPECT_EQ(cellsMade, 12);
  // A row far outside the visible rectangle has no cell, so asking for it gives null rather than
  // building one.
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(50, 0)), nullptr);
}

TEST_F(TableViewTest, ScrollingReusesCellsThatShowTheNewRows) {
  // 1320 / 44 = 30, so row 30 lands at the top edge and rows 30 to 39 fill the table.
  ASSERT_TRUE(driver.scroll(table, {0, 1320}));
  EXPECT_EQ(table->contentOffset(), (Point{0, 1320}));
  EXPECT_TRUE(driver.findText("Row 30"));
  EXPECT_TRUE(driver.findText("Row 39"));
  EXPECT_FALSE(driver.findText("Row 0"));
  EXPECT_GT(preparedForReuse, 0);
  // Showing ten entirely different rows may cost at most two cells beyond the first twelve; the
  // others have to come from reuse.
  EXPECT_LE(cellsMade, 14);
  expectCellsShowTheirRows();
  // The end of the list stops the drag.
  driver.scroll(table, {0, 10000});
  // The furthest offset is the content height less the visible height: 4400 - 440 = 3960.
  EXPECT_EQ(table->contentOffset(), (Point{0, 3960}));
  EXPECT_TRUE(driver.findText("Row 99"));
  expectCellsShowTheirRows();
}

TEST_F(TableViewTest, ReloadAndRowChangesShowTheNewData) {
  rows->sections[0][3] = "Changed";
  // Changing the data alone leaves the screen as it was; the new text appears once the row is
  // reloaded.
  EXPECT_TRUE(driver.findText("Row 3"));
  table->reloadRows({IndexPath::forRow(3, 0)});
  driver.layout();
  EXPECT_TRUE(driver.findText("Changed"));
  EXPECT_FALSE(driver.findText("Row 3"));

  // "Row 1" goes, so "Row 2" moves up to position 1 and 99 rows remain.
  rows->sections[0].erase(rows->sections[0].begin() + 1);
  table->deleteRows({IndexPath::forRow(1, 0)});
  driver.layout();
  EXPECT_EQ(table->numberOfRowsInSection(0), 99);
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0))->textLabel()->text(), "Row 2");
  expectCellsShowTheirRows();

  rows->sections[0].insert(rows->sections[0].begin(), "First");
  table->insertRows({IndexPath::forRow(0, 0)});
  driver.layout();
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))->textLabel()->text(), "First");
  expectCellsShowTheirRows();

  rows->sections = {{"Only"}};
  table->reloadData();
  driver.layout();
  EXPECT_TRUE(driver.findText("Only"));
  EXPECT_FALSE(driver.findText("First"));
  EXPECT_EQ(table->visibleCells().size(), 1u);
}

TEST_F(TableViewTest, ReloadsWhileScrolledShowTheNewRowsInPlace) {
  // 2200 / 44 = 50, so row 50 is the first one shown.
  ASSERT_TRUE(driver.scroll(table, {0, 2200}));
  int made = cellsMade;
  // Cleared after the scroll, so that only reuse caused by the reload is counted below.
  preparedForReuse = 0;
  for (auto& text : rows->sections[0]) text = "New " + text;
  table->reloadData();
  driver.layout();
  EXPECT_EQ(table->contentOffset(), (Point{0, 2200})) << "a reload keeps the place";
  EXPECT_TRUE(driver.findText("New Row 50"));
  // The text search matches a whole text, not a part of it: "New Row 50" is on screen, yet "Row
  // 50" is not found.
  EXPECT_FALSE(driver.findText("Row 50"));
  EXPECT_EQ(cellsMade, made) << "the shown cells are used again";
  EXPECT_GT(preparedForReuse, 0);
  expectCellsShowTheirRows();

  // Fewer rows in the section: the place moves back to the end of what is left.
  rows->sections[0] = numbered(30, "Kept ");
  table->reloadSections({0});
  driver.layout();
  // 30 rows are 1320 points high, so the old offset of 2200 falls past the end and is pulled back
  // to 880, where rows 20 to 29 are shown.
  EXPECT_EQ(table->contentOffset(), (Point{0, 30 * 44 - 440}));
  EXPECT_TRUE(driver.findText("Kept 29"));
  EXPECT_FALSE(driver.findText("New Row 50"));
  expectCellsShowTheirRows();

  // Rows changed one by one under the visible ones.
  rows->sections[0][25] = "Changed";
  // Erasing row 20 moves "Changed" from 25 to 24. The table is told of the delete first, so the
  // reload after it has to use the new position, 24.
  rows->sections[0].erase(rows->sections[0].begin() + 20);
  table->deleteRows({IndexPath::forRow(20, 0)});
  table->reloadRows({IndexPath::forRow(24, 0)});
  driver.layout();
  EXPECT_TRUE(driver.findText("Changed"));
  EXPECT_FALSE(driver.findText("Kept 20"));
  expectCellsShowTheirRows();
}

TEST_F(TableViewTest, ACountThatDisagreesWithTheChangeReloadsEverything) {
  rows->sections[0].push_back("Extra");
  rows->sections[0].push_back("Another");
  // One insertion on top of 100 rows would give 101, but the data holds 102. The table ends up
  // with the data source's count.
  table->insertRows({IndexPath::forRow(100, 0)});  // two were added
  EXPECT_EQ(table->numberOfRowsInSection(0), 102);
}

TEST_F(TableViewTest, SingleSelectionMovesWithTaps) {
  driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
  // Paths are written as section-row. The old row is deselected before the new one is selected, so
  // a delegate hears "deselect 0-1" ahead of "select 0-2".
  EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0-1", "deselect 0-1", "select 0-2"}));
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector{IndexPath::forRow(2, 0)}));
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->isSelected());
  table->setAllowsSelection(false);
  driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(3, 0)));
  // Still the three events from before: with selection off, a tap neither selects row 3 nor
  // deselects row 2.
  EXPECT_EQ(rows->events.size(), 3u);
}

TEST_F(TableViewTest, MultipleSelectionDuringEditing) {
  table->setAllowsMultipleSelectionDuringEditing(true);
  // Gives the table a selection to lose when editing starts; its event is cleared below with the
  // rest.
  driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  table->setEditing(true, true);
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty()) << "editing clears the selection";
  rows->events.clear();
  // Tapped out of order on purpose: the selected rows come back sorted as 1, 4, 7, while the
  // events keep the order of the taps.
  for (int row : {4, 1, 7}) driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  EXPECT_EQ(
      table->indexPathsForSelectedRows(),
      (std::vector{IndexPath::forRow(1, 0), IndexPath::forRow(4, 0), IndexPath::forRow(7, 0)}));
  // In multiple selection a second tap on a row takes it out again and leaves the others selected.
  driver.tap(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
  EXPECT_EQ(rows->events,
            (std::vector<std::string>{"select 0-4", "select 0-1", "select 0-7", "deselect 0-4"}));
  auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  EXPECT_TRUE(cell->isEditing());
  EXPECT_EQ(cell->contentView()->frame().minX(), TableViewCell::kEditingIndent);
  // Selection survives scrolling: the row's new cell is selected too.
  driver.scroll(table, {0, 2000});
  driver.scroll(table, {0, -2000});
  EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(7, 0))->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0))->isSelected());
  // Selecting everything in code, then leaving editing.
  for (int r = 0; r < 100; ++r)
    table->selectRowAtIndexPath(IndexPath::forRow(r, 0), true, ScrollPosition::None);
  // Rows 1 and 7 were selected already and count once. Rows without a cell count too, so selection
  // is held by the table and not by its cells.
  EXPECT_EQ(table->indexPathsForSelectedRows().size(), 100u);
  table->setEditing(false, true);
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, EditingCommitDeletesTheRow) {
  // Takes the same path as a user's delete: the table calls commitEditingStyle on Rows, which
  // erases the row and calls deleteRows.
  EXPECT_TRUE(table->commitEditingByUser(IndexPath::forRow(0, 0)));
  driver.layout();
  EXPECT_EQ(table->numberOfRowsInSection(0), 99);
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))->textLabel()->text(), "Row 1");
  // Only 99 rows are left, so row 500 does not exist and the commit is turned down.
  EXPECT_FALSE(table->commitEditingByUser(IndexPath::forRow(500, 0)));
}

TEST_F(TableViewTest, BackgroundViewLiesUnderTheRowsAndFillsTheVisibleArea) {
  auto background = std::make_shared<View>();
  table->setBackgroundView(background);
  driver.scroll(table, {0, 300});
  // The background's origin follows the content offset, so it stays in place on screen while the
  // rows move. Scrolls add up: 300 and then 1000 give 1300 further down.
  EXPECT_EQ(background->frame(), (Rect{0, 300, 375, 440}));
  // The first subview is drawn beneath the others, so being at the front of the list means lying
  // under the rows.
  EXPECT_EQ(table->subviews().front(), background);
  // Rows made after it still lie above it.
  driver.scroll(table, {0, 1000});
  EXPECT_EQ(table->subviews().front(), background);
  EXPECT_EQ(background->frame(), (Rect{0, 1300, 375, 440}));
  table->setBackgroundView(nullptr);
  EXPECT_EQ(background->superview(), nullptr);
}

// Rows that a swipe offers to delete; `refuses` keeps the row although the delete was asked.
class SwipeRows : public Rows {
 public:
  bool refuses = false;
  std::vector<IndexPath> asked;
  bool supportsSwipeToDelete(TableView&) override { return true; }
  // Goes by position, not by text: whichever row stands at 2 cannot be edited.
  bool canEditRowAtIndexPath(TableView&, const IndexPath& path) override { return path.item != 2; }
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                          const IndexPath& path) override {
    // Noted before the decision, so a refused delete still shows up as asked for.
    asked.push_back(path);
    if (!refuses) Rows::commitEditingStyle(table, style, path);
  }
};

// Runs the swipe tests on a table of five rows. The base constructor has already laid out 100 rows
// from `rows`, so the new data source needs a reload before its rows appear. `rows` stays alive
// but is no longer asked.
class SwipeToDeleteTest : public TableViewTest {
 protected:
  SwipeToDeleteTest() {
    swipeRows->sections = {numbered(5)};
    table->setDataSource(swipeRows);
    table->setDelegate(swipeRows);
    table->reloadData();
    driver.layout();
  }
  // Climbs from the view showing the text to the cell around it, and gives null if the text is not
  // on screen. Tests call it afresh after each change, since a row may by then be shown by another
  // cell.
  TableViewCellPtr cellOf(const std::string& text) {
    auto view = driver.findText(text);
    for (; view; view = view->superview()) {
      if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) return cell;
    }
    return nullptr;
  }
  std::shared_ptr<SwipeRows> swipeRows = std::make_shared<SwipeRows>();
};

TEST_F(SwipeToDeleteTest, SwipeShowsTheDeleteButtonWhoseTapCommitsTheDelete) {
  auto cell = cellOf("Row 1");
  ASSERT_TRUE(driver.pan(cell, {-120, 0}));
  ASSERT_TRUE(cell->showsDeleteConfirmation());
  auto button = driver.findText("删除");
  ASSERT_EQ(button.get(), static_cast<View*>(cell->deleteConfirmationButton().get()));
  // The button is 74 points wide at the right edge of a 375-point row, so it starts at 301. The
  // pan of 120 points goes further than that, but the content comes to rest at -74.
  EXPECT_EQ(button->frame(), (Rect{375 - 74, 0, 74, 44}));
  EXPECT_EQ(cell->contentView()->frame().minX(), -74);
  EXPECT_NE(driver.dump(table).find("delete-confirmation"), std::string::npos);
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), IndexPath::forRow(1, 0));

  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(swipeRows->asked, std::vector<IndexPath>{IndexPath::forRow(1, 0)});
  EXPECT_FALSE(driver.findText("Row 1"));
  EXPECT_FALSE(driver.findText("删除"));
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  // The table reads from `swipeRows` here, so the default comparison with `rows` would check
  // against the wrong data.
  expectCellsShowTheirRows(swipeRows.get());
  // The cell that showed the button comes back without it.
  for (auto& shown : table->visibleCells()) EXPECT_FALSE(shown->showsDeleteConfirmation());
}

TEST_F(SwipeToDeleteTest, ARefusedDeleteLeavesTheRow) {
  swipeRows->refuses = true;
  auto cell = cellOf("Row 3");
  ASSERT_TRUE(driver.pan(cell, {-120, 0}));
  ASSERT_TRUE(driver.tap("删除"));
  EXPECT_EQ(swipeRows->asked.size(), 1u);
  EXPECT_TRUE(driver.findText("Row 3"));
  EXPECT_FALSE(driver.findText("删除"));
  // The table removes nothing by itself: the row goes only if the data source calls deleteRows.
  // The button is put away either way.
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST_F(SwipeToDeleteTest, OnlyEditableRowsOfADataSourceThatDeletesSwipe) {
  // Not editable: the swipe goes on to the table, which cannot scroll sideways.
  EXPECT_FALSE(driver.pan(cellOf("Row 2"), {-120, 0}));
  EXPECT_FALSE(cellOf("Row 2")->showsDeleteConfirmation());
  // Up and down is scrolling, not swiping.
  driver.pan(cellOf("Row 0"), {-10, -100});
  EXPECT_FALSE(cellOf("Row 0")->showsDeleteConfirmation());
  // While editing, rows have their editing controls instead.
  table->setEditing(true);
  EXPECT_FALSE(driver.pan(cellOf("Row 0"), {-120, 0}));
  table->setEditing(false);
  // A data source that does not delete offers no swipe.
  rows->sections = {numbered(3)};
  // The delegate is still `swipeRows`, so it is the data source alone that decides whether a swipe
  // is offered.
  table->setDataSource(rows);
  table->reloadData();
  EXPECT_FALSE(driver.pan(cellOf("Row 0"), {-120, 0}));
  EXPECT_FALSE(driver.findText("删除"));
}

TEST_F(SwipeToDeleteTest, OneRowAtATimeAndASwipeBackHidesIt) {
  ASSERT_TRUE(driver.pan(cellOf("Row 0"), {-120, 0}));
  // Swiping a second row closes the first, so the table has at most one path to report for the
  // confirmation.
  ASSERT_TRUE(driver.pan(cellOf("Row 1"), {-120, 0}));
  EXPECT_FALSE(cellOf("Row 0")->showsDeleteConfirmation());
  EXPECT_TRUE(cellOf("Row 1")->showsDeleteConfirmation());
  ASSERT_TRUE(driver.pan(cellOf("Row 1"), {120, 0}));
  EXPECT_FALSE(cellOf("Row 1")->showsDeleteConfirmation());
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), std::nullopt);
  ASSERT_TRUE(driver.pan(cellOf("Row 4"), {-120, 0}));
  // A reload also puts away an open delete button.
  table->reloadData();
  EXPECT_FALSE(driver.findText("删除"));
}

TEST_F(TableViewTest, IndexPathOfAViewInsideACell) {
  auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(5, 0));
  auto button = std::make_shared<View>();
  cell->contentView()->addSubview(button);
  // The view sits inside the cell's content view, not directly in the cell, and still leads to the
  // cell's row. The table itself lies in no cell and gives no path.
  EXPECT_EQ(table->indexPathForView(*button), IndexPath::forRow(5, 0));
  EXPECT_EQ(table->indexPathForView(*table), std::nullopt);
  // Row 5 spans 220 to 264, so y = 221 lies just inside its top edge.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 5 * 44 + 1}), IndexPath::forRow(5, 0));
}

TEST_F(TableViewTest, ScrollToRowPlacesItAtTheAskedPosition) {
  table->scrollToRowAtIndexPath(IndexPath::forRow(50, 0), ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 2200);
  // Row 50 ends at 51 * 44 = 2244; with that edge at the bottom of the 440-point area, the offset
  // is 1804.
  table->scrollToRowAtIndexPath(IndexPath::forRow(50, 0), ScrollPosition::Bottom, false);
  EXPECT_EQ(table->contentOffset().y, 2244 - 440);
  // Row 99 starts at 4356, but the offset stops at 3960, so the row ends up at the bottom instead
  // of the top.
  table->scrollToRowAtIndexPath(IndexPath::forRow(99, 0), ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 3960) << "not past the end";
  driver.layout();
  EXPECT_TRUE(driver.findText("Row 99"));
}

TEST_F(TableViewTest, GroupedTableHidesHeadersWithTheSmallestHeight) {
  auto grouped = std::make_shared<TableView>(Rect{0, 0, 375, 440}, TableViewStyle::Grouped);
  // Registration belongs to one table, so this second table needs its own before it can dequeue
  // "row".
  grouped->registerCellClass<RowCell>("row");
  rows->sections = {numbered(2, "A"), numbered(2, "B")};
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  window->addSubview(grouped);

  rows->headerHeight = 0;  // the grouped default
  grouped->reloadData();
  EXPECT_EQ(grouped->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).minY(),
            TableView::kGroupedHeaderHeight);

  // For a double, min() is the smallest positive normal value, not the most negative one. It is
  // not 0, so it does not select the default height, yet it takes up no visible space.
  rows->headerHeight = std::numeric_limits<double>::min();
  grouped->reloadData();
  driver.layout();
  EXPECT_NEAR(grouped->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).minY(), 0, 1e-9);
  // Two rows of 44 points make 88. The tiny headers and footers add next to nothing, hence the
  // comparison with a tolerance.
  EXPECT_NEAR(grouped->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).minY(), 88, 1e-9);
  EXPECT_EQ(grouped->headerViewForSection(0), nullptr);
}

TEST_F(TableViewTest, SectionTitlesHeadersAndIndex) {
  rows->sections = {numbered(10, "A"), numbered(10, "B"), numbered(10, "C")};
  rows->titles = {"A", "B", "C"};
  table->reloadData();
  driver.layout();
  // Section 0 takes a 28-point header and ten rows of 44 points, so the second header starts at
  // 468.
  EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 28 + 440, 375, 28}));
  auto header =
      std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->textLabel()->text(), "A");
  // The index at the right edge scrolls to a section.
  auto index = driver.findName("section-index");
  ASSERT_TRUE(index);
  // The section header can read "C" as well, so the search is kept to buttons inside the index.
  auto entry = driver.find({.text = "C", .className = "Button"}, index);
  ASSERT_TRUE(entry);
  ASSERT_TRUE(driver.tap(entry));
  // Section 2 starts at 2 * 468 = 936. The content is 1404 high and can scroll to 964, so the
  // section really reaches the top.
  EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY());
  driver.layout();
  // A plain table's header stays on top while its section scrolls under it.
  table->setContentOffset({0, table->rectForSection(1).minY() + 100});
  driver.layout();
  EXPECT_EQ(table->headerViewForSection(1)->frame().minY(), table->contentOffset().y);
}

TEST_F(TableViewTest, TheSectionIndexStaysOneAndAboveTheRows) {
  rows->sections = {numbered(10, "A"), numbered(10, "B"), numbered(10, "C")};
  rows->titles = {"A", "B", "C"};
  // Collects every direct subview with that name, so an index left behind by a reload would show
  // up as a second entry.
  auto indexes = [&] {
    std::vector<ViewPtr> found;
    for (auto& view : table->subviews()) {
      if (view->name() == "section-index") found.push_back(view);
    }
    return found;
  };
  // Lays out first, because that is when the index is brought up to date. The tap at the end may
  // scroll the table, so the frame is compared with the current offset and not with a fixed
  // number.
  auto expectOneIndexOnTop = [&](const std::string& when) {
    driver.layout();
    auto found = indexes();
    ASSERT_EQ(found.size(), 1u) << when;
    EXPECT_EQ(table->subviews().back(), found[0]) << when;
    EXPECT_EQ(found[0]->frame(), (Rect{375 - TableView::kIndexWidth, table->contentOffset().y,
                                       TableView::kIndexWidth, 440}))
        << when;
    // A tap on an entry reaches it, over whatever row lies under it.
    auto entry = driver.find({.text = "B", .className = "Button"}, found[0]);
    ASSERT_TRUE(entry) << when;
    EXPECT_EQ(driver.tap(entry).receiver, entry) << when;
  };
  table->reloadData();
  expectOneIndexOnTop("first shown");
  table->reloadData();
  expectOneIndexOnTop("after a reload");
  driver.scroll(table, {0, 300});
  expectOneIndexOnTop("after a scroll");
  table->setSectionIndexColor(Color::rgb(0x3E, 0x6C, 0xA3));
  expectOneIndexOnTop("after a new colour");
  // Added last and 2000 points high, this view would cover the index unless the table puts the
  // index back on top.
  table->addSubview(std::make_shared<View>(Rect{0, 0, 375, 2000}));
  expectOneIndexOnTop("after a view was added");
  rows->titles.clear();
  table->reloadData();
  driver.layout();
  EXPECT_TRUE(indexes().empty()) << "no titles, no index";
}

// A cell whose label wraps, tied to the content view's edges with 10-point insets.
// What a row sees of its cell while it fills it, before the table places the cell.
class SizeRecordingRows : public Rows {
 public:
  // Filled in step, one entry per dequeue, so the same position in both belongs to the same cell.
  std::vector<Size> cellSizes, contentSizes;
  // Differs from the 44 points of the other tests, so a cell dequeued at that height would be
  // noticed.
  std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
    return 90;
  }
  TableViewCellPtr cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    auto cell = table.dequeueReusableCell("row", path);
    cellSizes.push_back(cell->bounds().size);
    contentSizes.push_back(cell->contentView()->bounds().size);
    return cell;
  }
};

// A cell is filled (and laid out by its row) at its row's size, new or reused, so that its
// constraints are never solved for the size of another row.
TEST_F(TableViewTest, ACellIsDequeuedAtItsRowsSize) {
  auto sized = std::make_shared<SizeRecordingRows>();
  sized->sections = {numbered(30)};
  table->setDataSource(sized);
  table->setDelegate(sized);
  table->reloadData();
  driver.layout();
  // 900 / 90 = 10: row 10 moves to the top and the rows around it need cells, some of which are
  // reused.
  table->setContentOffset({0, 900});
  driver.layout();
  ASSERT_GT(cellsMade, 0);
  ASSERT_GT(preparedForReuse, 0) << "reused cells are checked too";
  ASSERT_FALSE(sized->cellSizes.empty());
  for (std::size_t i = 0; i < sized->cellSizes.size(); ++i) {
    EXPECT_EQ(sized->cellSizes[i], (Size{375, 90})) << i;
    EXPECT_EQ(sized->contentSizes[i], (Size{375, 90})) << i;
  }
}

// The label is tied to all four edges of the content view, so the height its wrapped text needs,
// plus 20 points of insets, becomes the height of the cell.
class WrappingCell : public TableViewCell {
 public:
  WrappingCell(TableViewCellStyle style, std::string identifier)
      : TableViewCell(style, std::move(identifier)), label(std::make_shared<Label>()) {
    // Zero means no limit on the number of lines.
    label->setNumberOfLines(0);
    contentView()->addSubview(label);
  }
  // A reused cell passes through cellForRowAtIndexPath again; without the flag it would get a
  // second set of the same constraints.
  void makeConstraintsOnce() {
    if (made) return;
    made = true;
    label->makeConstraints([&](ConstraintMaker& make) {
      make.edges().equalTo(contentView()).insets({10, 10, 10, 10});
    });
  }
  std::shared_ptr<Label> label;
  bool made = false;
};

class WrappingRows : public TableViewDataSource {
 public:
  std::vector<std::string> texts;
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(texts.size()); }
  TableViewCellPtr cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    // The cast is unchecked, so "wrap" must be registered with WrappingCell on the table that
    // asks.
    auto cell = std::static_pointer_cast<WrappingCell>(table.dequeueReusableCell("wrap", path));
    cell->makeConstraintsOnce();
    cell->label->setText(texts[path.item]);
    return cell;
  }
};

TEST_F(TableViewTest, SelfSizingRowsTakeTheirHeightFromTheFittingSize) {
  auto source = std::make_shared<WrappingRows>();
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "words wrap ";
  source->texts = {"short", longText, "short again"};
  auto sized = std::make_shared<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
  sized->registerCellClass<WrappingCell>("wrap");
  sized->setRowHeight(TableView::kAutomaticDimension);
  // Only an estimate; the heights checked below have to come from measuring the text.
  sized->setEstimatedRowHeight(60);
  sized->setDataSource(source);
  window->addSubview(sized);
  driver.layout();

  // A separate label with the same line setting works out the expected heights independently of
  // the table.
  Label probe;
  probe.setNumberOfLines(0);
  auto expected = [&](const std::string& text) {
    probe.setText(text);
    // The side insets leave 355 points for the text; the top and bottom insets add 20 to its
    // height, and the sum is rounded up to a whole point.
    return std::ceil(probe.intrinsicContentSizeForWidth(375 - 20).height + 20);
  };
  Rect first = sized->rectForRowAtIndexPath(IndexPath::forRow(0, 0));
  Rect second = sized->rectForRowAtIndexPath(IndexPath::forRow(1, 0));
  EXPECT_EQ(first.height(), expected("short"));
  EXPECT_EQ(second.height(), expected(longText));
  EXPECT_GT(second.height(), 3 * first.height());
  EXPECT_EQ(second.minY(), first.height());
  // Includes the third row, so the sum fails if any row still counts with its estimate.
  EXPECT_EQ(sized->contentSize().height,
            first.height() + second.height() + expected("short again"));
  auto cell =
      std::static_pointer_cast<WrappingCell>(sized->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  EXPECT_EQ(cell->frame(), second);
  EXPECT_EQ(cell->label->frame().height(), second.height() - 20);
}

}  // namespace
