/*
 * Runs a paged table of users and the follow calls made from its rows. refresh starts the paging
 * over and loadPage asks the subclass for the page at the cursor; the answer passes through
 * answerPage into friends_ and, if still current, reloads the table. A button tap goes to the
 * subclass, which may come back through confirmUnfollow or changeFollow and hears of a success in
 * followChanged. Callbacks hold the list weakly, so an answer that arrives after the list is gone
 * does nothing.
 */
#include "community/YQUserFriendListViewController.h"

#include "community/YQUserFollowCell.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

YQUserFriendListViewController::~YQUserFriendListViewController() = default;

// Works only while a shared_ptr owns the list, so it can't be called from a constructor;
// shared_from_this would throw there.
std::shared_ptr<YQUserFriendListViewController> YQUserFriendListViewController::self() {
  return std::static_pointer_cast<YQUserFriendListViewController>(shared_from_this());
}

void YQUserFriendListViewController::viewDidLoad() {
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  tableView_->setBackgroundColor(yq_backgroundColor());
  // The list lies below the tab bar of its screen, never under the navigation bar.
  tableView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  // An empty footer keeps separator lines away from below the last row.
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->registerCellClass<YQUserFollowCell>(YQUserFollowCell::reuseIdentifier());
  view()->addSubview(tableView_);

  // The table and its controls keep these closures and the list owns the table, so a strong
  // pointer here would keep the list alive for good.
  std::weak_ptr<YQUserFriendListViewController> weak = self();
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto list = weak.lock()) list->loadPage();
  });
  tableView_->addSubview(footer_);
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto list = weak.lock()) list->refresh();
      },
      platform::ControlEventValueChanged);
  tableView_->addSubview(refresh_);
  // The first load comes last because its answer uses the table, the refresh control and the
  // footer, which must all exist by then.
  refresh();
}

void YQUserFriendListViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(pageName());
}

void YQUserFriendListViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(pageName());
}

// ---- Pages

void YQUserFriendListViewController::refresh() {
  if (!api_) api_ = std::make_shared<YQFollowApi>();
  // The paging state is reset before the load; otherwise loadPage could stop at the old end or ask
  // for the page at the old cursor.
  pages_.refresh();
  loadPage();
}

void YQUserFriendListViewController::loadPage() {
  // Past the last page no request goes out, so no answer would stop the footer's spinner; it is
  // stopped here instead.
  if (pages_.isAtEnd()) {
    YQTool::showMessage(kNoMoreData);
    footer_->endRefreshing();
    return;
  }
  if (!api_) return;
  // The request is kept with the callback and handed back to pages_ with the answer, which is how
  // a late page is told from a current one. Without a request nothing is sent.
  const auto request = pages_.next();
  if (!request) return;
  std::weak_ptr<YQUserFriendListViewController> weak = self();
  requestPage(*api_, pages_.cursorText(),
              [weak, request = *request](Friends list, std::string next) {
                if (auto screen = weak.lock()) screen->answerPage(request, list, next);
              });
}

void YQUserFriendListViewController::answerPage(const YQPagedLoading::Request& request,
                                                const Friends& list, const std::string& next) {
  // A page asked for before the latest refresh began only stops the spinners.
  if (!pages_.takeInto(friends_, request, list, next)) {
    refresh_->endRefreshing();
    footer_->endRefreshing();
    return;
  }
  reloadData();
}

void YQUserFriendListViewController::reloadData() {
  // The placeholder shows only after a load that leaves the list empty.
  tableView_->setEmptyDataSetSource(
      friends_.empty() ? std::static_pointer_cast<platform::EmptyDataSetSource>(self()) : nullptr);
  // The row count and the cells are read from friends_, so the table has to be reloaded whenever
  // that list changes.
  tableView_->reloadData();
  refresh_->endRefreshing();
  footer_->endRefreshing();
}

// ---- Follow changes

void YQUserFriendListViewController::confirmUnfollow(const std::shared_ptr<YQFriendModel>& record) {
  auto alert = platform::AlertController::make(kConfirmUnfollow, std::nullopt);
  std::weak_ptr<YQUserFriendListViewController> weak = self();
  // Only this action sends the unfollow. The closure holds the record itself, not a row number, so
  // it still means the same user if the list is reloaded while the alert is open.
  alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Default,
                                               [weak, record](platform::AlertAction&) {
                                                 if (auto list = weak.lock())
                                                   list->changeFollow(record, false, "取消失败");
                                               }));
  alert->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  present(alert, true);
}

void YQUserFriendListViewController::changeFollow(const std::shared_ptr<YQFriendModel>& record,
                                                  bool follow, const std::string& failure) {
  if (!api_) return;
  std::weak_ptr<YQUserFriendListViewController> weak = self();
  // Nothing is changed ahead of the answer: followChanged runs only on success, and a failure
  // leaves the record as it was and shows the caller's text.
  auto done = [weak, record, follow, failure](bool ok) {
    auto list = weak.lock();
    if (!list) return;
    if (ok) {
      list->followChanged(record, follow);
    } else {
      YQTool::showMessage(failure);
    }
  };
  if (follow) {
    api_->followWithId(friendId(*record), done);
  } else {
    api_->unfollowWithId(friendId(*record), done);
  }
}

// ---- Table

int YQUserFriendListViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(friends_.size());
}

platform::TableViewCellPtr YQUserFriendListViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YQUserFollowCell>(
      table.dequeueReusableCell(YQUserFollowCell::reuseIdentifier(), path));
  // at() throws for a row outside the list, so the table must not ask for rows by an outdated
  // count.
  auto record = friends_.at(static_cast<std::size_t>(path.row()));
  cell->updateWithModel(record);
  std::weak_ptr<YQUserFriendListViewController> weak = self();
  // Set anew each time a cell is handed out, since a reused cell would otherwise act for no record
  // or the wrong one. The list is weak here because it owns the cell through the table.
  cell->setFollowAction([weak, record] {
    if (auto list = weak.lock()) list->followTapped(record);
  });
  return cell;
}

std::optional<double> YQUserFriendListViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&) {
  return YQUserFollowCell::kHeight;
}

void YQUserFriendListViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                             const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  // The row is checked against the current list: with 3 records, rows 0 to 2 go on and row 3 is
  // ignored. The highlight has been removed by then in either case.
  if (path.row() < 0 || path.row() >= static_cast<int>(friends_.size())) return;
  const auto userId = friendId(*friends_[static_cast<std::size_t>(path.row())]);
  auto nav = navigationController();
  // A record without the other user's id, or a list outside a navigation controller, opens no
  // homepage.
  if (!userId || !nav) return;
  if (auto homepage = YQScreenMakers::makeUserHomepage(*userId)) {
    nav->pushViewController(homepage, true);
  }
}

// ---- Placeholder

platform::ImagePtr YQUserFriendListViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("user-follow-no-data");
}

std::optional<platform::AttributedString> YQUserFriendListViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString(std::string(placeholderTitle()), yq_titleColor(),
                            platform::Font::system(17));
}

double YQUserFriendListViewController::verticalOffsetForEmptyDataSet(platform::ScrollView&) {
  return kPlaceholderOffset;
}
