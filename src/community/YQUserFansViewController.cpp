/*
 * Supplies the fan-specific parts of the shared friend list: which request fills a page, what a
 * tap on a row's button does for each status, and how a changed row is redrawn.
 */
#include "community/YQUserFansViewController.h"

#include <algorithm>

#include "foundation/YQTool.h"

void YQUserFansViewController::requestPage(YQFollowApi& api, const std::string& cursor,
                                           YQFollowApi::Friends::Done done) {
  api.getFansWithIndex(cursor, std::move(done));
}

// Any status other than "1", "2" or "3", including an absent one, makes the tap do nothing.
void YQUserFansViewController::followTapped(const std::shared_ptr<YQFriendModel>& record) {
  const auto& status = record->friend_status;
  if (status == "1" || status == "3") {
    confirmUnfollow(record);
  } else if (status == "2") {
    changeFollow(record, true, "关注失败");
  }
}

void YQUserFansViewController::followChanged(const std::shared_ptr<YQFriendModel>& record,
                                             bool following) {
  // The new status selects the next tap's branch: following turns "2" into "3", so the next tap
  // asks to unfollow.
  record->friend_status = following ? "3" : "2";
  updateFollowsWithFriend(record);
  YQTool::showMessage(following ? "关注成功" : "取消成功");
}

void YQUserFansViewController::updateFollowsWithFriend(
    const std::shared_ptr<YQFriendModel>& record) {
  auto found = std::find_if(friends_.begin(), friends_.end(),
                            [&](const auto& row) { return *row == *record; });
  if (found != friends_.end()) *found = record;
  tableView()->reloadData();
}
