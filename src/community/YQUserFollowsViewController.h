#pragma once

#include "community/YQUserFriendListViewController.h"

// The users whom the signed-in user follows. A row's button always asks before unfollowing;
// an unfollowed user's rows leave the list.
class YQUserFollowsViewController : public YQUserFriendListViewController {
 public:
  static constexpr const char* kPageName = "user.follow";

  const Friends& follows() const { return friends_; }
  void refreshFollows() { refresh(); }
  void loadFollows() { loadPage(); }
  // Takes every row equal to the record out of the list.
  void updateFollowsWithFriend(const std::shared_ptr<YQFriendModel>& record);

 protected:
  const char* pageName() const override { return kPageName; }
  const char* placeholderTitle() const override { return "你还没有关注的人哦"; }
  void requestPage(YQFollowApi& api, const std::string& cursor,
                   YQFollowApi::Friends::Done done) override;
  std::optional<std::string> friendId(const YQFriendModel& record) const override {
    return record.following_id;
  }
  void followTapped(const std::shared_ptr<YQFriendModel>& record) override;
  void followChanged(const std::shared_ptr<YQFriendModel>& record, bool following) override;
};
