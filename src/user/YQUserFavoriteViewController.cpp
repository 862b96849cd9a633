/*
 * Runs the favourites list around two helpers: pages_ tracks the paging and editMode_ the
 * selection. refreshFarvoites resets the paging and loadFarvoites asks for the next page; the
 * reply is merged into items_ and reloadData redraws the table. Deleting sends the selected rows'
 * collection ids and, on success, loads the list again from the start. Callbacks hold the screen
 * weakly, so a reply that arrives after it is gone does nothing.
 */
#include "user/YQUserFavoriteViewController.h"

#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "records/YQFavoriteModel.h"
#include "service/YQFavoriteApi.h"
#include "user/YQUserFavoriteCell.h"
#include "widgets/YQTableEditMode.h"

using platform::Font;
using platform::IndexPath;

YQUserFavoriteViewController::YQUserFavoriteViewController() = default;
// Defined here, where YQFavoriteApi is a complete type; the unique_ptr member could not be
// destroyed with the header's forward declaration alone.
YQUserFavoriteViewController::~YQUserFavoriteViewController() = default;

std::shared_ptr<YQUserFavoriteViewController> YQUserFavoriteViewController::self() {
  // Needs the screen to be owned by a shared_ptr already, so neither this nor the parts that use
  // it can be called from the constructor.
  return std::static_pointer_cast<YQUserFavoriteViewController>(shared_from_this());
}

std::weak_ptr<YQUserFavoriteViewController> YQUserFavoriteViewController::weakSelf() {
  return self();
}

// ---- Parts, made on first use

const std::shared_ptr<platform::TableView>& YQUserFavoriteViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQUserFavoriteCell>(YQUserFavoriteCell::reuseIdentifier());
    // Selection is multiple outside editing too, which is why a normal tap has to deselect its row
    // itself.
    tableView_->setAllowsMultipleSelection(true);
    tableView_->setAllowsMultipleSelectionDuringEditing(true);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->setBackgroundColor(yq_backgroundColor());
    tableView_->setTintColor(yq_themeColor());
    tableView_->setRowHeight(kRowHeight);
  }
  return tableView_;
}

const std::shared_ptr<platform::RefreshControl>& YQUserFavoriteViewController::refreshControl() {
  if (!refreshControl_) {
    refreshControl_ = std::make_shared<platform::RefreshControl>();
    // The screen owns the control and the control owns this handler; a strong capture would be a
    // cycle that keeps both alive.
    auto weak = weakSelf();
    refreshControl_->addTarget(
        [weak](platform::Control&) {
          if (auto screen = weak.lock()) screen->refreshFarvoites();
        },
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

const std::shared_ptr<YQTableEditMode>& YQUserFavoriteViewController::editMode() {
  if (!editMode_) {
    auto screen = self();
    // Passing tableView() creates the table if nothing has asked for it yet.
    editMode_ =
        YQTableEditMode::make(screen, screen, tableView(), {.emptyListReadsAllSelected = true});
  }
  return editMode_;
}

// ---- Life cycle

void YQUserFavoriteViewController::viewDidLoad() {
  setTitle("收藏");
  auto table = tableView();
  table->setDataSource(self());
  table->setDelegate(self());
  editMode()->install();
  table->addSubview(refreshControl());
  auto weak = weakSelf();
  // Made here and not on first use, so footer_ is null until the view loads and its users check
  // for that.
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto screen = weak.lock()) screen->loadFarvoites();
  });
  table->addSubview(footer_);
  refreshFarvoites();
}

void YQUserFavoriteViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQUserFavoriteViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Loading

void YQUserFavoriteViewController::refreshFarvoites() {
  // items_ is left alone, so the old rows stay on screen until the reply is merged.
  pages_.refresh();
  loadFarvoites();
}

void YQUserFavoriteViewController::loadFarvoites() {
  if (!api_) api_ = std::make_unique<YQFavoriteApi>();
  if (pages_.isAtEnd()) {
    // No request follows, so no reply would reach reloadData to stop the footer's spinner.
    if (footer_) footer_->endRefreshing();
    return;
  }
  // Nothing while a page is under way.
  const auto request = pages_.next();
  if (!request) return;
  auto weak = weakSelf();
  // The callback keeps its own copy of the request, so that the reply can be handed back together
  // with the request it answers.
  auto done = [weak, request = *request](auto items, std::string next) {
    auto screen = weak.lock();
    if (!screen) return;
    // takeInto decides what becomes of the reply; the table is redrawn only when it returns true.
    if (screen->pages_.takeInto(screen->items_, request, std::move(items), std::move(next))) {
      screen->reloadData();
    }
  };
  api_->getFavoritesWithIndex(request->cursor, done);
}

void YQUserFavoriteViewController::reloadData() {
  auto table = tableView();
  if (items_.empty()) {
    // The empty state gets its source only here, after a reply, so "暂无收藏" does not show while the
    // first page is loading.
    table->setEmptyDataSetSource(self());
  } else {
    table->setEmptyDataSetSource(nullptr);
  }
  // Pulling down and reaching the end share this path, so both indicators are stopped whichever
  // one started the load.
  refreshControl()->endRefreshing();
  if (footer_) footer_->endRefreshing();
  table->reloadData();
  table->reloadEmptyDataSet();
}

// ---- Rows

int YQUserFavoriteViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(items_.size());
}

platform::TableViewCellPtr YQUserFavoriteViewController::cellForRowAtIndexPath(
    platform::TableView& table, const IndexPath& path) {
  auto cell = std::static_pointer_cast<YQUserFavoriteCell>(
      table.dequeueReusableCell(YQUserFavoriteCell::reuseIdentifier(), path));
  // A row past the end of items_ still gets a cell, but nothing is filled in.
  if (path.item < static_cast<int>(items_.size())) cell->updateWithModel(*items_[path.item]);
  return cell;
}

std::optional<double> YQUserFavoriteViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                            const IndexPath&) {
  return kRowHeight;
}

void YQUserFavoriteViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                           const IndexPath& path) {
  // When the editing mode reports that it took the tap, the row stays selected and no content
  // opens.
  if (editMode()->selectionChanged()) return;
  table.deselectRowAtIndexPath(path, true);
  if (path.item >= static_cast<int>(items_.size())) return;
  const auto& record = *items_[path.item];
  // A missing content id is passed on as an empty string; the detail screen opens all the same.
  const std::string contentId = record.content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  // Type "2" has its own video screen; other values, a missing one included, go to the general
  // screen with their type mapped by YQGlobalConfig.
  if (record.content_type == "2") {
    detail = std::make_shared<YQContentVideoDetailViewController>(contentId);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(record.content_type), contentId);
  }
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YQUserFavoriteViewController::didDeselectRowAtIndexPath(platform::TableView&,
                                                             const IndexPath&) {
  // The result is ignored because deselecting a row never opens anything.
  editMode()->selectionChanged();
}

platform::ImagePtr YQUserFavoriteViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("user-favorite-no-data");
}

std::optional<platform::AttributedString> YQUserFavoriteViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString("暂无收藏", yq_titleColor(), Font::system(17));
}

// ---- Editing

void YQUserFavoriteViewController::deleteAction() { setTableViewEditing(true); }

// Leaves the editing mode without deleting; its counterpart deleteAction merely enters that mode,
// and the removal itself is done by deleteFavorites.
void YQUserFavoriteViewController::cancelAction() { setTableViewEditing(false); }

void YQUserFavoriteViewController::setTableViewEditing(bool editing) {
  editMode()->setEditing(editing);
}

void YQUserFavoriteViewController::deleteFavorites() {
  std::vector<std::string> ids;
  // Row numbers index items_ directly, so the selection must belong to the list as it stands now.
  for (int row : editMode()->selectedRows()) {
    const auto& record = *items_[row];
    // Rows without a usable collection id are skipped without notice: with rows 0, 2 and 5
    // selected and 2 unusable, two ids are sent.
    if (record.hasUsableCollectionId()) ids.push_back(*record.collection_id);
  }
  // With nothing to send, no request is made and the editing mode stays on.
  if (ids.empty()) return;
  if (!api_) api_ = std::make_unique<YQFavoriteApi>();
  auto weak = weakSelf();
  api_->deleteFavoriteWithIds(ids, [weak](bool deleted) {
    auto screen = weak.lock();
    if (!screen) return;
    // On failure the list and the editing mode are left as they are, so the user can try again.
    if (!deleted) {
      YQTool::showMessage("额，服务器忙~~");
      return;
    }
    YQTool::showMessage("已成功删除");
    // The rows are not removed locally; the list is fetched again from its first page.
    screen->refreshFarvoites();
    screen->setTableViewEditing(false);
  });
}
