#pragma once

#include "community/YQUserFriendListViewController.h"

// The users who follow the signed-in user. A row's button follows a fan back at once, or asks
// before unfollowing a fan who is followed; the row stays with its new state.
class YQUserFansViewController : public YQUserFriendListViewController {
 public:
  static constexpr const char* kPageName = "user.fans";

  const Friends& fans() const { return friends_; }
  void refreshFans() { refresh(); }
  void loadFans() { loadPage(); }
  // Puts the changed record in the place of the first equal row.
  void updateFollowsWithFriend(const std::shared_ptr<YQFriendModel>& record);

 protected:
  const char* pageName() const override { return kPageName; }
  const char* placeholderTitle() const override { return "你还没有粉丝哦"; }
  void requestPage(YQFollowApi& api, const std::string& cursor,
                   YQFollowApi::Friends::Done done) override;
  std::optional<std::string> friendId(const YQFriendModel& record) const override {
    return record.follower_id;
  }
  void followTapped(const std::shared_ptr<YQFriendModel>& record) override;
  void followChanged(const std::shared_ptr<YQFriendModel>& record, bool following) override;
};
