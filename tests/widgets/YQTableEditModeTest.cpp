/*
 * Drives a table's multi-row delete mode from the user's side: a small list screen hosts the mode,
 * and the tests tap rows, bar items and alert buttons, then read back titles, frames and
 * selection. Bar items call into the list, which turns editing on or off; row taps reach the list
 * as table delegate calls and are passed on to the mode. A confirmed delete ends in a record of
 * the chosen rows, not in a shorter table. The view has to load before the mode is touched, since
 * loading creates it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQTheme.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "widgets/YQTableEditMode.h"
#include "widgets/YQTableEditModeDelegate.h"

namespace {

// A list of rows "row 0" … whose editing mode deletes the chosen rows at once.
class EditableList : public platform::ViewController,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate,
                     public YQTableEditModeDelegate {
 public:
  EditableList(int rows, YQTableEditMode::Options options) : options_(options) {
    for (int row = 0; row < rows; ++row) rows_.push_back("row " + std::to_string(row));
  }

  // The table and the mode receive this object as a shared pointer, which shared_from_this can
  // give only once a shared_ptr owns the list, so a constructor would be too early. Until the view
  // has loaded, mode is null.
  void viewDidLoad() override {
    auto self = std::static_pointer_cast<EditableList>(shared_from_this());
    table->registerCellClass<platform::TableViewCell>("row");
    table->setAllowsMultipleSelectionDuringEditing(true);
    table->setDataSource(self);
    table->setDelegate(self);
    mode = YQTableEditMode::make(self, self, table, options_);
    mode->install();
  }

  int numberOfRowsInSection(platform::TableView&, int) override {
    return static_cast<int>(rows_.size());
  }
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& view,
                                                   const platform::IndexPath& path) override {
    auto cell = view.dequeueReusableCell("row", path);
    cell->textLabel()->setText(rows_[path.item]);
    return cell;
  }
  // The table's delegate is this list, so selection changes made by tapping are handed to the mode
  // here, which keeps titles such as "删除(2)" in step.
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override {
    mode->selectionChanged();
  }
  void didDeselectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override {
    mode->selectionChanged();
  }

  void deleteAction() override { mode->setEditing(true); }
  void cancelAction() override { mode->setEditing(false); }
  // The chosen rows are read before editing ends, because leaving editing clears the table's
  // selection and the record would come out empty. rows_ is not touched, so the row count stays
  // the same.
  void deleteSelectedRows() override {
    deleted.push_back(mode->selectedRows());
    mode->setEditing(false);
  }

  std::shared_ptr<platform::TableView> table =
      std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  std::shared_ptr<YQTableEditMode> mode;
  // One entry per call of deleteSelectedRows, holding row indexes in the order the mode gives
  // them.
  std::vector<std::vector<int>> deleted;

 private:
  // Kept from construction because the mode is not made until viewDidLoad.
  YQTableEditMode::Options options_;
  std::vector<std::string> rows_;
};

class YQTableEditModeTest : public ::testing::Test {
 protected:
  // Replaces window, navigation stack and list with new ones, so a test may call it more than
  // once. After the push and the time step list->mode is set, which the helpers below dereference
  // without a check.
  void show(int rows, YQTableEditMode::Options options = {}) {
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    nav = std::make_shared<platform::NavigationController>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    list = std::make_shared<EditableList>(rows, options);
    nav->pushViewController(list, false);
    driver.advance(1);
  }
  // Enters editing through the bar item, not setEditing, so the delegate call is covered too. Time
  // and layout both move on before a test compares frames.
  void edit() {
    list->mode->deleteItem()->perform();
    driver.advance(0.3);
    driver.layout();
  }
  std::string selectAllTitle() { return list->mode->selectAllItem()->title().value_or(""); }
  std::string deleteTitle() { return list->mode->deleteSelectedItem()->title().value_or(""); }
  // Empty when the item has no colour of its own, which the tests tell apart from grey.
  std::optional<platform::Color> deleteColour() {
    return list->mode->deleteSelectedItem()
        ->titleTextAttributes(platform::ControlStateNormal)
        .foregroundColor;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::WindowPtr window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<EditableList> list;
};

const platform::Color kGrey = platform::Color::rgba(0.2, 0.2, 0.2, 1);

TEST_F(YQTableEditModeTest, TheToolbarWaitsOffScreenUntilEditingAndGoesAgainAfter) {
  show(3);
  // The bottom edge in the list's own coordinates. A toolbar whose minY equals it lies just below
  // the visible area; one whose maxY equals it sits at the bottom.
  const double height = list->view()->frame().height();
  EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->mode->deleteItem());
  EXPECT_DOUBLE_EQ(list->mode->toolbar()->frame().minY(), height);
  EXPECT_DOUBLE_EQ(list->table->frame().maxY(), height);

  edit();
  EXPECT_TRUE(list->mode->isEditing());
  EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->mode->cancelItem());
  EXPECT_DOUBLE_EQ(list->mode->toolbar()->frame().maxY(), height);
  // The table gives up exactly the toolbar's height, so the toolbar does not cover its last rows.
  EXPECT_DOUBLE_EQ(list->table->frame().maxY(), height - platform::Toolbar::kHeight);

  // Choosing a row before cancelling gives the later checks something to prove: the selection must
  // empty and the title must lose its count.
  ASSERT_TRUE(driver.tap("row 1"));
  ASSERT_TRUE(driver.tap("取消"));
  driver.advance(0.3);
  driver.layout();
  EXPECT_FALSE(list->mode->isEditing());
  EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->mode->deleteItem());
  EXPECT_TRUE(list->table->indexPathsForSelectedRows().empty());
  EXPECT_EQ(deleteTitle(), "删除");
  EXPECT_DOUBLE_EQ(list->mode->toolbar()->frame().minY(), height);
}

TEST_F(YQTableEditModeTest, SelectAllThenDeselectOneCountsWhatIsChosen) {
  show(3);
  edit();
  EXPECT_EQ(selectAllTitle(), "全选");
  EXPECT_EQ(deleteTitle(), "删除");

  ASSERT_TRUE(driver.tap("全选"));
  EXPECT_EQ(list->table->indexPathsForSelectedRows().size(), 3u);
  EXPECT_EQ(selectAllTitle(), "取消全选");
  EXPECT_EQ(deleteTitle(), "删除(3)");
  EXPECT_EQ(deleteColour(), yq_themeColor());
  EXPECT_TRUE(driver.findText("删除(3)"));

  // Tapping a chosen row deselects it: 3 - 1 leaves rows 0 and 2, and the other item offers "全选"
  // again because one row is now free.
  ASSERT_TRUE(driver.tap("row 1"));
  EXPECT_EQ(selectAllTitle(), "全选");
  EXPECT_EQ(deleteTitle(), "删除(2)");
  EXPECT_EQ(list->mode->selectedRows(), (std::vector<int>{0, 2}));

  // "全选" again selects the rest; "取消全选" deselects every row.
  ASSERT_TRUE(driver.tap("全选"));
  EXPECT_EQ(deleteTitle(), "删除(3)");
  ASSERT_TRUE(driver.tap("取消全选"));
  EXPECT_TRUE(list->table->indexPathsForSelectedRows().empty());
  EXPECT_EQ(selectAllTitle(), "全选");
  EXPECT_EQ(deleteTitle(), "删除");
  // With default options the title starts without a colour, but once a selection has come and gone
  // it is grey.
  EXPECT_EQ(deleteColour(), kGrey);
}

TEST_F(YQTableEditModeTest, DeletingAsksFirstAndOnlyConfirmationDeletes) {
  show(4);
  edit();
  // Nothing selected: no question.
  list->mode->deleteSelectedItem()->perform();
  EXPECT_FALSE(driver.visibleAlert());

  // Tapped in descending order; the result is sorted before comparison, so the test does not
  // depend on the order of selectedRows.
  ASSERT_TRUE(driver.tap("row 3"));
  ASSERT_TRUE(driver.tap("row 1"));
  ASSERT_TRUE(driver.tap("删除(2)"));
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "你确定删除选中的2项吗？");
  // The bar's cancel item has the same title, so the answer goes to the alert itself. Declining
  // must keep both editing and selection, which lets the next step ask again without new taps.
  ASSERT_TRUE(driver.answerAlert("取消"));
  driver.advance(1);
  EXPECT_TRUE(list->deleted.empty());
  EXPECT_TRUE(list->mode->isEditing());
  EXPECT_EQ(list->table->indexPathsForSelectedRows().size(), 2u);

  list->mode->deleteSelectedItem()->perform();
  ASSERT_TRUE(driver.answerAlert("删除"));
  driver.advance(1);
  ASSERT_EQ(list->deleted.size(), 1u);
  std::vector<int> rows = list->deleted[0];
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{1, 3}));
  EXPECT_FALSE(list->mode->isEditing());
}

// The row is selected in code outside editing, so the table has a selection while the mode must
// ignore it: selectionChanged returns false, the title gets no count and no alert appears.
TEST_F(YQTableEditModeTest, OutsideEditingSelectionLeavesTheToolbarAndDeleteAsksNothing) {
  show(2);
  list->table->selectRowAtIndexPath(platform::IndexPath::forRow(0, 0), false,
                                    platform::ScrollPosition::None);
  EXPECT_FALSE(list->mode->selectionChanged());
  EXPECT_EQ(deleteTitle(), "删除");
  list->mode->deleteSelectedRow();
  EXPECT_FALSE(driver.visibleAlert());
}

// With zero rows, "all selected" is a matter of choice, so the option decides whether the item
// flips to "取消全选" after being pressed. The delete title stays without a number either way, as
// nothing is chosen.
TEST_F(YQTableEditModeTest, ItemLooksAndAnEmptyListFollowTheScreensChoice) {
  const struct {
    bool grey;
    bool emptyReadsAll;
    const char* afterSelectAll;
  } cases[] = {{false, false, "全选"}, {true, true, "取消全选"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.afterSelectAll);
    show(0, {.greyItemTitles = c.grey, .emptyListReadsAllSelected = c.emptyReadsAll});
    for (const auto& item : {list->mode->cancelItem(), list->mode->selectAllItem(),
                             list->mode->deleteSelectedItem()}) {
      auto colour = item->titleTextAttributes(platform::ControlStateNormal).foregroundColor;
      if (c.grey) {
        EXPECT_EQ(colour, kGrey);
      } else {
        EXPECT_FALSE(colour);
      }
    }
    edit();
    list->mode->selectAllItem()->perform();
    EXPECT_EQ(selectAllTitle(), c.afterSelectAll);
    EXPECT_EQ(deleteTitle(), "删除");
  }
}

}  // namespace
