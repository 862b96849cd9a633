#include "community/YQDiscoverViewController.h"

#include "bookshelf/YQDiscoverScanViewController.h"
#include "community/YQColumnistViewController.h"
#include "community/YQDiscoverItemCell.h"
#include "community/YQMessageListViewController.h"
#include "community/YQReaderClubViewController.h"
#include "foundation/YQTheme.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr const char* kCellIdentifier = "YQDiscoverItemCell";
}

YQDiscoverViewController::YQDiscoverViewController() { setTitle("发现"); }

std::vector<std::vector<YQDiscoverViewController::Item>> YQDiscoverViewController::items() {
  return {{{kReaderClub, "discover-reader-club"}, {kColumnist, "discover-columnist"}},
          {{kMessage, "discover-message"}, {kScan, "discover-scan"}}};
}

void YQDiscoverViewController::setHasUnreadMessage(bool has) {
  hasUnreadMessage_ = has;
  reloadList();
}

void YQDiscoverViewController::setHasUnreadReaderClub(bool has) {
  hasUnreadReaderClub_ = has;
  reloadList();
}

void YQDiscoverViewController::setHasUnreadColumnist(bool has) {
  hasUnreadColumnist_ = has;
  reloadList();
}

void YQDiscoverViewController::reloadList() {
  if (tableView_) tableView_->reloadData();
}

void YQDiscoverViewController::viewDidLoad() {
  setTitle("发现");
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  auto self = std::static_pointer_cast<YQDiscoverViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  // No separator lines after the last row.
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->registerCellClass<YQDiscoverItemCell>(kCellIdentifier);
  view()->addSubview(tableView_);
}

void YQDiscoverViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQDiscoverViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

std::optional<std::pair<std::optional<std::string>, bool>> YQDiscoverViewController::markOf(
    const std::string& title) {
  if (title == kReaderClub) return std::make_pair(unreadReaderClubAvatar, hasUnreadReaderClub_);
  if (title == kColumnist) return std::make_pair(unreadColumnistAvatar, hasUnreadColumnist_);
  if (title == kMessage) return std::make_pair(unreadMessageAvatar, hasUnreadMessage_);
  return std::nullopt;
}

int YQDiscoverViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(items().size());
}

int YQDiscoverViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto all = items();
  return section >= 0 && section < static_cast<int>(all.size())
             ? static_cast<int>(all[section].size())
             : 0;
}

platform::TableViewCellPtr YQDiscoverViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<YQDiscoverItemCell>(
      table.dequeueReusableCell(kCellIdentifier, indexPath));
  const auto item = items()[indexPath.section][indexPath.row()];
  cell->imageView()->setImage(platform::Image::named(item.image));
  cell->textLabel()->setText(item.title);
  const auto mark = markOf(item.title);
  cell->updateWithAvatarUrl(mark ? mark->first : std::nullopt, mark && mark->second);
  return cell;
}

std::optional<double> YQDiscoverViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&) {
  return 50;
}

std::optional<double> YQDiscoverViewController::heightForHeaderInSection(platform::TableView&,
                                                                         int) {
  return 10;
}

std::optional<double> YQDiscoverViewController::heightForFooterInSection(platform::TableView&,
                                                                         int) {
  return 12;
}

void YQDiscoverViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                       const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const std::string title = items()[indexPath.section][indexPath.row()].title;
  std::shared_ptr<platform::ViewController> next;
  // The avatar goes first; the flag then reloads the list without the mark.
  if (title == kReaderClub) {
    unreadReaderClubAvatar.reset();
    setHasUnreadReaderClub(false);
    next = std::make_shared<YQReaderClubViewController>();
  } else if (title == kColumnist) {
    unreadColumnistAvatar.reset();
    setHasUnreadColumnist(false);
    next = std::make_shared<YQColumnistViewController>();
  } else if (title == kMessage) {
    unreadMessageAvatar.reset();
    setHasUnreadMessage(false);
    next = std::make_shared<YQMessageListViewController>();
  } else if (title == kScan) {
    next = std::make_shared<YQDiscoverScanViewController>();
  }
  auto nav = navigationController();
  if (!next || !nav) return;
  next->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(next, true);
}
