/*
 * Fills in what the shared paged list leaves open: the cell class, the page request, the rows and
 * what their taps do. A tap on the follow button runs the row's followAction, which follows
 * directly or asks first, and both ways end in changeFollow. When the service agrees, the record's
 * status is changed, the record is put back into records_ and the table reloads, so the button is
 * drawn from the record. Callbacks hold the controller weakly and do nothing once it is gone.
 */
#include "community/YQColumnistAuthorListViewController.h"

#include "community/YQColumnistAuthorCell.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "service/YQContentApi.h"
#include "service/YQFollowApi.h"

namespace {
// Decides between following and asking to unfollow; a missing status, like any value other than 1
// or 3, is not followed.
bool isFollowed(const YQAuthorModel& author) {
  const double status = author.friend_status.value_or(0);
  return status == 1 || status == 3;
}
}  // namespace

YQColumnistAuthorListViewController::YQColumnistAuthorListViewController() = default;
YQColumnistAuthorListViewController::~YQColumnistAuthorListViewController() = default;

std::shared_ptr<YQColumnistAuthorListViewController> YQColumnistAuthorListViewController::self() {
  // Needs a shared_ptr that already owns the controller, so it cannot be used in the constructor.
  return std::static_pointer_cast<YQColumnistAuthorListViewController>(shared_from_this());
}

void YQColumnistAuthorListViewController::configureTable(platform::TableView& table) {
  // The base class calls this in viewDidLoad before it loads any records, so the identifier is
  // registered before the first row is dequeued.
  table.registerCellClass<YQColumnistAuthorCell>(YQColumnistAuthorCell::reuseIdentifier());
}

void YQColumnistAuthorListViewController::makeApi() {
  if (!api_) api_ = std::make_shared<YQContentApi>();
}

bool YQColumnistAuthorListViewController::requestPage(const std::optional<std::string>& index,
                                                      Done done) {
  // Until the first refresh has called makeApi there is no API object. The false tells loadList
  // that no answer will come, so it stops the footer itself.
  if (!api_) return false;
  api_->getAuthorsWithIndex(index, std::move(done));
  return true;
}

platform::TableViewCellPtr YQColumnistAuthorListViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  // A copy of the pointer, not a reference: the closure below keeps this record even when a
  // refresh replaces records_.
  const auto author = records_.at(static_cast<std::size_t>(indexPath.row()));
  auto cell = table.dequeueReusableCell(YQColumnistAuthorCell::reuseIdentifier(), indexPath);
  auto row = std::dynamic_pointer_cast<YQColumnistAuthorCell>(cell);
  if (!row) return cell;
  row->updateWithModel(author);
  std::weak_ptr<YQColumnistAuthorListViewController> weak = self();
  // Set anew each time a row is filled, so a reused cell acts for its present author. A strong
  // pointer here would form a cycle, as the list owns the table and the table its cells.
  row->followAction = [weak, author] {
    auto list = weak.lock();
    if (!list) return;
    // Read at the tap, so after a successful follow the same closure asks to unfollow.
    if (isFollowed(*author)) {
      list->askToUnfollow(author);
    } else {
      list->followWithAuthor(author);
    }
  };
  return cell;
}

void YQColumnistAuthorListViewController::askToUnfollow(
    const std::shared_ptr<YQAuthorModel>& author) {
  auto sheet = platform::AlertController::make(kUnfollowQuestion, std::nullopt,
                                               platform::AlertControllerStyle::ActionSheet);
  std::weak_ptr<YQColumnistAuthorListViewController> weak = self();
  sheet->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Default,
                                               [weak, author](platform::AlertAction&) {
                                                 if (auto list = weak.lock())
                                                   list->unfollowWithAuthor(author);
                                               }));
  // Cancelling has no handler: nothing is sent and the record stays as it is.
  sheet->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  present(sheet, true);
}

void YQColumnistAuthorListViewController::followWithAuthor(
    const std::shared_ptr<YQAuthorModel>& author) {
  changeFollow(author, true);
}

void YQColumnistAuthorListViewController::unfollowWithAuthor(
    const std::shared_ptr<YQAuthorModel>& author) {
  changeFollow(author, false);
}

// The record changes only when the service agreed; its fan count stays until a refresh.
void YQColumnistAuthorListViewController::changeFollow(const std::shared_ptr<YQAuthorModel>& author,
                                                       bool follow) {
  if (!author) return;
  if (!followApi_) followApi_ = std::make_shared<YQFollowApi>();
  std::weak_ptr<YQColumnistAuthorListViewController> weak = self();
  auto done = [weak, author, follow](bool ok) {
    auto list = weak.lock();
    if (!list) return;
    if (!ok) {
      YQTool::showMessage(follow ? "关注失败" : "取消失败");
      return;
    }
    YQTool::showMessage(follow ? "关注成功" : "取消成功");
    // The service's answer carries only success or failure, so the status is written as plain 1 or
    // 0. An author with status 3 who is unfollowed and followed again therefore ends at 1 until a
    // refresh brings a new record.
    author->friend_status = follow ? 1 : 0;
    list->updateAuthorsWithAuthor(author);
  };
  if (follow) {
    followApi_->followWithId(author->user_id, done);
  } else {
    followApi_->unfollowWithId(author->user_id, done);
  }
}

// The changed record takes the place of the first record equal to it; after a refresh that
// holds no such record nothing changes.
void YQColumnistAuthorListViewController::updateAuthorsWithAuthor(
    const std::shared_ptr<YQAuthorModel>& author) {
  if (!author) return;
  for (auto& entry : records_) {
    // If the entry already is this very object, the assignment changes nothing and the reload
    // alone brings the new button picture.
    if (!entry || !(*entry == *author)) continue;
    entry = author;
    tableView()->reloadData();
    return;
  }
}

void YQColumnistAuthorListViewController::didSelectRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  // Comes first, so the row loses its highlight even when no homepage can be opened.
  table.deselectRowAtIndexPath(indexPath, true);
  const auto& author = records_.at(static_cast<std::size_t>(indexPath.row()));
  auto homepage = YQScreenMakers::makeUserHomepage(author->user_id.value_or(""));
  auto nav = navigationController();
  if (!homepage || !nav) return;
  // Set before the push, because the flag governs how that push treats the bottom bar.
  homepage->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(homepage, true);
}
