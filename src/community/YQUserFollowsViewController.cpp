/*
 * Fills the shared friend list with followed users and drops a user's rows once an unfollow
 * succeeds. A button tap goes to the base class for the question and the request, and a success
 * comes back through followChanged.
 */
#include "community/YQUserFollowsViewController.h"

#include <algorithm>

#include "foundation/YQTool.h"

void YQUserFollowsViewController::requestPage(YQFollowApi& api, const std::string& cursor,
                                              YQFollowApi::Friends::Done done) {
  api.getFollowsWithIndex(cursor, std::move(done));
}

void YQUserFollowsViewController::followTapped(const std::shared_ptr<YQFriendModel>& record) {
  confirmUnfollow(record);
}

void YQUserFollowsViewController::followChanged(const std::shared_ptr<YQFriendModel>& record,
                                                bool following) {
  if (following) return;
  // The record is shared by pointer with the row it came from, so other holders see the new status
  // too.
  record->friend_status = "0";
  updateFollowsWithFriend(record);
  YQTool::showMessage("已取消关注");
}

void YQUserFollowsViewController::updateFollowsWithFriend(
    const std::shared_ptr<YQFriendModel>& record) {
  // The placeholder is left as it was: an emptied list shows it after the next load.
  std::erase_if(friends_, [&](const auto& row) { return *row == *record; });
  tableView()->reloadData();
}
