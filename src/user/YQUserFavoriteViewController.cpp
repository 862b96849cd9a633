#include "user/YQUserFavoriteViewController.h"

#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Toolbar.h"
#include "records/YQFavoriteModel.h"
#include "service/YQFavoriteApi.h"
#include "user/YQUserFavoriteCell.h"

using platform::BarButtonItem;
using platform::BarButtonItemStyle;
using platform::Color;
using platform::Font;
using platform::IndexPath;

namespace {
const Color kGrey = Color::rgba(0.2, 0.2, 0.2, 1);

platform::TextAttributes barTextAttributes(const Color& color) {
  platform::TextAttributes attributes;
  attributes.font = Font::system(17);
  attributes.foregroundColor = color;
  return attributes;
}
}  // namespace

YQUserFavoriteViewController::YQUserFavoriteViewController() = default;
YQUserFavoriteViewController::~YQUserFavoriteViewController() = default;

bool YQUserFavoriteViewController::hasUsableCollectionId(const YQFavoriteModel& record) {
  // The text form of a JSON null is "(null)": no favourite the service knows.
  return record.collection_id && !record.collection_id->empty() &&
         *record.collection_id != "(null)";
}

std::shared_ptr<YQUserFavoriteViewController> YQUserFavoriteViewController::self() {
  return std::static_pointer_cast<YQUserFavoriteViewController>(shared_from_this());
}

std::weak_ptr<YQUserFavoriteViewController> YQUserFavoriteViewController::weakSelf() {
  return self();
}

// ---- Parts, made on first use

std::shared_ptr<BarButtonItem> YQUserFavoriteViewController::titledItem(
    const std::string& title, platform::BarButtonItem::Action action) {
  return BarButtonItem::withTitle(title, BarButtonItemStyle::Done, std::move(action));
}

const std::shared_ptr<platform::TableView>& YQUserFavoriteViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQUserFavoriteCell>(YQUserFavoriteCell::reuseIdentifier());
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
    auto weak = weakSelf();
    refreshControl_->addTarget(
        [weak](platform::Control&) {
          if (auto screen = weak.lock()) screen->refreshFarvoites();
        },
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

const std::shared_ptr<platform::Toolbar>& YQUserFavoriteViewController::toolbar() {
  if (!toolbar_) {
    toolbar_ = std::make_shared<platform::Toolbar>();
    auto separator = std::make_shared<platform::View>(platform::Rect{0, 5, 1, 24});
    separator->setBackgroundColor(yq_lineColor());
    auto flexible = [] {
      return BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace);
    };
    toolbar_->setItems({flexible(), selectAllItem(), flexible(),
                        BarButtonItem::withCustomView(separator), flexible(), deleteSelectedItem(),
                        flexible()});
  }
  return toolbar_;
}

const std::shared_ptr<BarButtonItem>& YQUserFavoriteViewController::deleteItem() {
  if (!deleteItem_) {
    auto weak = weakSelf();
    deleteItem_ = BarButtonItem::withImage(platform::Image::named("navigation-offline-delete"),
                                           BarButtonItemStyle::Done, [weak](BarButtonItem&) {
                                             if (auto screen = weak.lock()) screen->deleteAction();
                                           });
  }
  return deleteItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserFavoriteViewController::cancelItem() {
  if (!cancelItem_) {
    auto weak = weakSelf();
    cancelItem_ = titledItem("取消", [weak](BarButtonItem&) {
      if (auto screen = weak.lock()) screen->cancelAction();
    });
  }
  return cancelItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserFavoriteViewController::selectAllItem() {
  if (!selectAllItem_) {
    auto weak = weakSelf();
    selectAllItem_ = titledItem("全选", [weak](BarButtonItem& sender) {
      if (auto screen = weak.lock()) screen->selectAllRow(sender);
    });
  }
  return selectAllItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserFavoriteViewController::deleteSelectedItem() {
  if (!deleteSelectedItem_) {
    auto weak = weakSelf();
    deleteSelectedItem_ = titledItem("删除", [weak](BarButtonItem&) {
      if (auto screen = weak.lock()) screen->deleteSelectedRow();
    });
  }
  return deleteSelectedItem_;
}

// ---- Life cycle

void YQUserFavoriteViewController::viewDidLoad() {
  setTitle("收藏");
  navigationItem()->setRightBarButtonItem(deleteItem());
  auto table = tableView();
  table->setDataSource(self());
  table->setDelegate(self());
  auto root = view();
  root->addSubview(table);
  auto bar = toolbar();
  root->addSubview(bar);
  auto guide = bottomLayoutGuide();
  table->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.bottom().equalTo(bar->topAnchor());
  });
  bar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(0);
    make.height().equalTo(platform::Toolbar::kHeight);
    toolbarBottom_ =
        make.bottom().equalTo(guide->topAnchor()).offset(platform::Toolbar::kHeight).handle();
  });
  table->addSubview(refreshControl());
  auto weak = weakSelf();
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
  pages_.refresh();
  loadFarvoites();
}

void YQUserFavoriteViewController::loadFarvoites() {
  if (!api_) api_ = std::make_unique<YQFavoriteApi>();
  if (pages_.isAtEnd()) {
    if (footer_) footer_->endRefreshing();
    return;
  }
  // Nothing while a page is under way.
  const auto request = pages_.next();
  if (!request) return;
  auto weak = weakSelf();
  auto done = [weak, request = *request](auto items, std::string next) {
    auto screen = weak.lock();
    if (!screen) return;
    if (screen->pages_.takeInto(screen->items_, request, std::move(items), std::move(next))) {
      screen->reloadData();
    }
  };
  api_->getFavoritesWithIndex(request->cursor, done);
}

void YQUserFavoriteViewController::reloadData() {
  auto table = tableView();
  if (items_.empty()) {
    table->setEmptyDataSetSource(self());
  } else {
    table->setEmptyDataSetSource(nullptr);
  }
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
  if (path.item < static_cast<int>(items_.size())) cell->updateWithModel(*items_[path.item]);
  return cell;
}

std::optional<double> YQUserFavoriteViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                            const IndexPath&) {
  return kRowHeight;
}

void YQUserFavoriteViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                           const IndexPath& path) {
  if (table.isEditing()) {
    updateToolbar();
    return;
  }
  table.deselectRowAtIndexPath(path, true);
  if (path.item >= static_cast<int>(items_.size())) return;
  const auto& record = *items_[path.item];
  const std::string contentId = record.content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  if (record.content_type == "2") {
    detail = std::make_shared<YQContentVideoDetailViewController>(contentId);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(record.content_type), contentId);
  }
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YQUserFavoriteViewController::didDeselectRowAtIndexPath(platform::TableView& table,
                                                             const IndexPath&) {
  if (table.isEditing()) updateToolbar();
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

void YQUserFavoriteViewController::cancelAction() { setTableViewEditing(false); }

void YQUserFavoriteViewController::setTableViewEditing(bool editing) {
  auto table = tableView();
  table->setEditing(editing, true);
  navigationItem()->setRightBarButtonItem(editing ? cancelItem() : deleteItem());
  auto bar = toolbar();
  auto screen = view();
  const auto frame = bar->frame();
  if (editing) {
    platform::View::animate(
        0.3,
        [&] {
          bar->setFrame({frame.minX(), frame.minY() - 44, frame.width(), 44});
        },
        [handle = toolbarBottom_, screen](bool) {
          if (handle) handle->setOffset(0);
          screen->setNeedsLayout();
        });
    return;
  }
  platform::View::animate(0.3, [&] {
    bar->setFrame({frame.minX(), frame.minY() + 44, frame.width(), 44});
    if (toolbarBottom_) toolbarBottom_->setOffset(platform::Toolbar::kHeight);
  });
  for (const auto& path : table->indexPathsForSelectedRows()) {
    table->deselectRowAtIndexPath(path, true);
  }
  updateToolbar();
}

void YQUserFavoriteViewController::updateToolbar() {
  const auto selected = tableView()->indexPathsForSelectedRows().size();
  selectAllItem()->setTitle(selected == items_.size() ? "取消全选" : "全选");
  if (selected > 0) {
    deleteSelectedItem()->setTitle("删除(" + std::to_string(selected) + ")");
    deleteSelectedItem()->setTitleTextAttributes(barTextAttributes(yq_themeColor()),
                                                 platform::ControlStateNormal);
  } else {
    deleteSelectedItem()->setTitle("删除");
    deleteSelectedItem()->setTitleTextAttributes(barTextAttributes(kGrey),
                                                 platform::ControlStateNormal);
  }
}

void YQUserFavoriteViewController::selectAllRow(BarButtonItem& sender) {
  auto table = tableView();
  if (sender.title() == "全选") {
    for (int row = 0; row < static_cast<int>(items_.size()); ++row) {
      table->selectRowAtIndexPath(IndexPath::forRow(row, 0), true, platform::ScrollPosition::None);
    }
  } else {
    for (const auto& path : table->indexPathsForSelectedRows()) {
      table->deselectRowAtIndexPath(path, true);
    }
  }
  updateToolbar();
}

void YQUserFavoriteViewController::deleteSelectedRow() {
  const auto selected = tableView()->indexPathsForSelectedRows().size();
  if (!tableView()->isEditing() || selected == 0) return;
  auto alert = platform::AlertController::make(
      "你确定删除选中的" + std::to_string(selected) + "项吗？", std::nullopt);
  auto weak = weakSelf();
  alert->addAction(platform::AlertAction::make("删除", platform::AlertActionStyle::Default,
                                               [weak](platform::AlertAction&) {
                                                 if (auto screen = weak.lock()) {
                                                   screen->deleteFavorites();
                                                 }
                                               }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  present(alert, true);
}

void YQUserFavoriteViewController::deleteFavorites() {
  std::vector<std::string> ids;
  for (const auto& path : tableView()->indexPathsForSelectedRows()) {
    if (path.item < 0 || path.item >= static_cast<int>(items_.size())) continue;
    const auto& record = *items_[path.item];
    if (hasUsableCollectionId(record)) ids.push_back(*record.collection_id);
  }
  if (ids.empty()) return;
  if (!api_) api_ = std::make_unique<YQFavoriteApi>();
  auto weak = weakSelf();
  api_->deleteFavoriteWithIds(ids, [weak](bool deleted) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!deleted) {
      YQTool::showMessage("额，服务器忙~~");
      return;
    }
    YQTool::showMessage("已成功删除");
    screen->refreshFarvoites();
    screen->setTableViewEditing(false);
  });
}
