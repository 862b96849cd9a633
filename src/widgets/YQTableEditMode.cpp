/*
 * Drives multi-row deletion for a table: it builds the bar items and the toolbar, switches editing
 * on and off, and keeps the toolbar's titles in step with the selection. The table holds both the
 * editing flag and the selection, so they are asked for afresh instead of being stored here. make
 * creates the items; install must come before setEditing, as it places the views and fills
 * toolbarBottom_. Taps on the delete and cancel items go to the delegate, which is also the one to
 * remove rows once the alert is confirmed.
 */
#include "widgets/YQTableEditMode.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "foundation/YQTheme.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

using platform::BarButtonItem;
using platform::BarButtonItemStyle;

namespace {
const platform::Color kEditBarGrey = platform::Color::rgba(0.2, 0.2, 0.2, 1);

// Grey and theme-coloured titles share this font, so switching between them changes only the
// colour.
platform::TextAttributes editBarTextAttributes(const platform::Color& color) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = color;
  return attributes;
}
}  // namespace

std::shared_ptr<YQTableEditMode> YQTableEditMode::make(
    std::weak_ptr<platform::ViewController> screen, std::weak_ptr<YQTableEditModeDelegate> delegate,
    std::shared_ptr<platform::TableView> table, Options options) {
  auto mode = std::make_shared<YQTableEditMode>(std::move(screen), std::move(delegate),
                                                std::move(table), options);
  // A separate step after construction, because makeItems takes weak_from_this, which is empty
  // until a shared_ptr owns the object.
  mode->makeItems();
  return mode;
}

YQTableEditMode::YQTableEditMode(std::weak_ptr<platform::ViewController> screen,
                                 std::weak_ptr<YQTableEditModeDelegate> delegate,
                                 std::shared_ptr<platform::TableView> table, Options options)
    : screen_(std::move(screen)),
      delegate_(std::move(delegate)),
      table_(std::move(table)),
      options_(options) {}

std::shared_ptr<BarButtonItem> YQTableEditMode::titledItem(const char* title,
                                                           BarButtonItem::Action action) {
  auto item = BarButtonItem::withTitle(title, BarButtonItemStyle::Done, std::move(action));
  if (options_.greyItemTitles) {
    item->setTitleTextAttributes(editBarTextAttributes(kEditBarGrey), platform::ControlStateNormal);
  }
  return item;
}

void YQTableEditMode::makeItems() {
  // This object owns the items and the items own their actions, so a strong capture would form a
  // cycle and keep all of them alive.
  std::weak_ptr<YQTableEditMode> weak = weak_from_this();
  // A local copy lets the actions capture the weak delegate without capturing this.
  auto delegate = delegate_;
  deleteItem_ = BarButtonItem::withImage(platform::Image::named("navigation-offline-delete"),
                                         BarButtonItemStyle::Done, [delegate](BarButtonItem&) {
                                           if (auto screen = delegate.lock())
                                             screen->deleteAction();
                                         });
  cancelItem_ = titledItem("取消", [delegate](BarButtonItem&) {
    if (auto screen = delegate.lock()) screen->cancelAction();
  });
  selectAllItem_ = titledItem("全选", [weak](BarButtonItem& sender) {
    if (auto mode = weak.lock()) mode->selectAllRow(sender);
  });
  deleteSelectedItem_ = titledItem("删除", [weak](BarButtonItem&) {
    if (auto mode = weak.lock()) mode->deleteSelectedRow();
  });

  toolbar_ = std::make_shared<platform::Toolbar>();
  auto separator = std::make_shared<platform::View>(platform::Rect{0, 5, 1, 24});
  separator->setBackgroundColor(yq_lineColor());
  // Each call makes a new spacer; the four used below spread the two buttons and the separator
  // across the bar.
  auto flexible = [] {
    return BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace);
  };
  toolbar_->setItems({flexible(), selectAllItem_, flexible(),
                      BarButtonItem::withCustomView(separator), flexible(), deleteSelectedItem_,
                      flexible()});
}

void YQTableEditMode::install() {
  auto screen = screen_.lock();
  if (!screen) return;
  screen->navigationItem()->setRightBarButtonItem(deleteItem_);
  auto root = screen->view();
  // Both views join the hierarchy before the constraints below tie them to the screen's view and
  // to each other.
  root->addSubview(table_);
  root->addSubview(toolbar_);
  auto bar = toolbar_;
  auto guide = screen->bottomLayoutGuide();
  table_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    // Tied to the toolbar rather than to the screen, so the list gets shorter when the toolbar
    // moves up and its last rows aren't covered.
    make.bottom().equalTo(bar->topAnchor());
  });
  // Out of editing the toolbar hangs just below the bottom of the screen.
  bar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(0);
    make.height().equalTo(platform::Toolbar::kHeight);
    // The handle is kept so that setEditing can move the toolbar later: an offset of kHeight hides
    // it, 0 shows it.
    toolbarBottom_ =
        make.bottom().equalTo(guide->topAnchor()).offset(platform::Toolbar::kHeight).handle();
  });
}

bool YQTableEditMode::isEditing() const { return table_->isEditing(); }

void YQTableEditMode::setEditing(bool editing) {
  auto screen = screen_.lock();
  if (!screen) return;
  table_->setEditing(editing, true);
  screen->navigationItem()->setRightBarButtonItem(editing ? cancelItem_ : deleteItem_);
  auto bar = toolbar_;
  auto root = screen->view();
  const auto frame = bar->frame();
  if (editing) {
    platform::View::animate(
        0.3,
        [&] {
          bar->setFrame({frame.minX(), frame.minY() - platform::Toolbar::kHeight, frame.width(),
                         platform::Toolbar::kHeight});
        },
        [handle = toolbarBottom_, root](bool) {
          // The slide above moved only the frame. Setting the constraint to match keeps the next
          // layout pass from putting the toolbar back below the screen. The handle and root are
          // captured by value, since this may run after setEditing has returned.
          if (handle) handle->setOffset(0);
          root->setNeedsLayout();
        });
    return;
  }
  platform::View::animate(0.3, [&] {
    bar->setFrame({frame.minX(), frame.minY() + platform::Toolbar::kHeight, frame.width(),
                   platform::Toolbar::kHeight});
    // When leaving, the constraint changes together with the frame, so both describe the hidden
    // position.
    if (toolbarBottom_) toolbarBottom_->setOffset(platform::Toolbar::kHeight);
  });
  // Deselecting comes before the toolbar update, so the count is 0 by then and the plain titles
  // return.
  for (const auto& path : table_->indexPathsForSelectedRows()) {
    table_->deselectRowAtIndexPath(path, true);
  }
  // Called directly, because selectionChanged does nothing once the table is out of editing.
  updateToolbar();
}

bool YQTableEditMode::selectionChanged() {
  // Outside editing the toolbar is left alone, and false tells the caller that the change was not
  // handled here.
  if (!table_->isEditing()) return false;
  updateToolbar();
  return true;
}

int YQTableEditMode::rowCount() const {
  // Only section 0 is counted; a missing data source or a negative answer counts as 0 rows.
  auto source = table_->dataSource();
  return source ? std::max(0, source->numberOfRowsInSection(*table_, 0)) : 0;
}

void YQTableEditMode::updateToolbar() {
  const auto selected = table_->indexPathsForSelectedRows().size();
  // 3 selected of 3 rows reads as all selected, 2 of 3 does not. 0 of 0 also matches in number, so
  // the option decides that case.
  const bool allSelected = selected == static_cast<std::size_t>(rowCount()) &&
                           (selected > 0 || options_.emptyListReadsAllSelected);
  // This title is also state: selectAllRow compares it to choose between selecting and
  // deselecting, so the wording must be the same in both places.
  selectAllItem_->setTitle(allSelected ? "取消全选" : "全选");
  if (selected > 0) {
    deleteSelectedItem_->setTitle("删除(" + std::to_string(selected) + ")");
    // Both branches set the attributes, so the theme colour doesn't linger after the last row is
    // deselected.
    deleteSelectedItem_->setTitleTextAttributes(editBarTextAttributes(yq_themeColor()),
                                                platform::ControlStateNormal);
  } else {
    deleteSelectedItem_->setTitle("删除");
    deleteSelectedItem_->setTitleTextAttributes(editBarTextAttributes(kEditBarGrey),
                                                platform::ControlStateNormal);
  }
}

void YQTableEditMode::selectAllRow(BarButtonItem& sender) {
  // Acts on what the button says, not on a fresh count, so the tap does what the user read. With
  // some rows already selected the title is still "全选", and the rest are added.
  if (sender.title() == "全选") {
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
      table_->selectRowAtIndexPath(platform::IndexPath::forRow(row, 0), true,
                                   platform::ScrollPosition::None);
    }
  } else {
    for (const auto& path : table_->indexPathsForSelectedRows()) {
      table_->deselectRowAtIndexPath(path, true);
    }
  }
  // One refresh after the loops sets the titles for the final selection.
  updateToolbar();
}

void YQTableEditMode::deleteSelectedRow() {
  auto screen = screen_.lock();
  const auto selected = table_->indexPathsForSelectedRows().size();
  // With these checks the alert never asks about 0 rows and has a screen to appear on.
  if (!screen || !table_->isEditing() || selected == 0) return;
  auto alert = platform::AlertController::make(
      "你确定删除选中的" + std::to_string(selected) + "项吗？", std::nullopt);
  // The alert holds the delegate weakly and passes it no rows, so the delegate works from the
  // selection as it stands at confirmation; selectedRows gives it.
  auto delegate = delegate_;
  alert->addAction(platform::AlertAction::make("删除", platform::AlertActionStyle::Default,
                                               [delegate](platform::AlertAction&) {
                                                 if (auto owner = delegate.lock())
                                                   owner->deleteSelectedRows();
                                               }));
  // No handler: cancelling leaves editing and the selection as they were.
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  screen->present(alert, true);
}

std::vector<int> YQTableEditMode::selectedRows() const {
  const int rows = rowCount();
  std::vector<int> out;
  for (const auto& path : table_->indexPathsForSelectedRows()) {
    // Drops paths that the current list doesn't reach: with 3 rows and paths 1 and 5 selected, the
    // result is {1}. Callers can therefore index their data with these values as long as it
    // matches the data source's count.
    if (path.item >= 0 && path.item < rows) out.push_back(path.item);
  }
  return out;
}
