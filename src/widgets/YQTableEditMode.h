#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "widgets/YQTableEditModeDelegate.h"

namespace platform {
class TableView;
class Toolbar;
class ViewController;
}  // namespace platform

// The editing mode of a list whose rows are deleted several at a time: the navigation bar's
// delete item (entering) and "取消" (leaving), the toolbar below the list with "全选" /
// "取消全选" and "删除" / "删除(N)", and the confirmation "你确定删除选中的N项吗？" before the
// screen deletes the selected rows. What entering, leaving and deleting do is the delegate's.
class YQTableEditMode : public std::enable_shared_from_this<YQTableEditMode> {
 public:
  struct Options {
    // "取消", "全选" and "删除" in the grey of the bar from the start; otherwise they keep the
    // standard look until the first toolbar update.
    bool greyItemTitles = false;
    // With no rows, "全选" turns into "取消全选" (no row is left unselected).
    bool emptyListReadsAllSelected = false;
  };

  // The screen is usually its own delegate; the table lists one section and its data source
  // gives the number of rows.
  static std::shared_ptr<YQTableEditMode> make(std::weak_ptr<platform::ViewController> screen,
                                               std::weak_ptr<YQTableEditModeDelegate> delegate,
                                               std::shared_ptr<platform::TableView> table,
                                               Options options);

  // Adds the table and, below it just off the screen, the toolbar to the screen's view, and
  // puts the delete item on the right of the navigation bar.
  void install();
  // Enters or leaves editing: the table, the right bar item and the toolbar sliding in or out.
  // Leaving also deselects every row and updates the toolbar.
  void setEditing(bool editing);
  bool isEditing() const;
  // A row was selected or deselected: while editing the toolbar follows and this answers true.
  bool selectionChanged();
  void updateToolbar();
  // "全选" selects every row, "取消全选" deselects them.
  void selectAllRow(platform::BarButtonItem& sender);
  // Asks to delete the selected rows; nothing outside editing or with none selected.
  void deleteSelectedRow();
  // The selected rows within the list, in the order the table gives them.
  std::vector<int> selectedRows() const;

  const std::shared_ptr<platform::Toolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<platform::BarButtonItem>& deleteItem() const { return deleteItem_; }
  const std::shared_ptr<platform::BarButtonItem>& cancelItem() const { return cancelItem_; }
  const std::shared_ptr<platform::BarButtonItem>& selectAllItem() const { return selectAllItem_; }
  const std::shared_ptr<platform::BarButtonItem>& deleteSelectedItem() const {
    return deleteSelectedItem_;
  }

  YQTableEditMode(std::weak_ptr<platform::ViewController> screen,
                  std::weak_ptr<YQTableEditModeDelegate> delegate,
                  std::shared_ptr<platform::TableView> table, Options options);

 private:
  void makeItems();
  std::shared_ptr<platform::BarButtonItem> titledItem(const char* title,
                                                      platform::BarButtonItem::Action action);
  int rowCount() const;

  std::weak_ptr<platform::ViewController> screen_;
  std::weak_ptr<YQTableEditModeDelegate> delegate_;
  std::shared_ptr<platform::TableView> table_;
  Options options_;
  std::shared_ptr<platform::Toolbar> toolbar_;
  std::shared_ptr<platform::ConstraintDescription> toolbarBottom_;
  std::shared_ptr<platform::BarButtonItem> deleteItem_;
  std::shared_ptr<platform::BarButtonItem> cancelItem_;
  std::shared_ptr<platform::BarButtonItem> selectAllItem_;
  std::shared_ptr<platform::BarButtonItem> deleteSelectedItem_;
};
