#pragma once

#include <functional>
#include <optional>
#include <string>

#include "records/YQFriendModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"

// Follows and unfollows another user and pages through the users whom the signed-in user
// follows and those who follow the signed-in user. Every call sends the token; a missing
// required argument sends nothing and calls nothing back.
class YQFollowApi : public YQBaseApi {
 public:
  using Friends = YQApiPage<YQFriendModel>;

  // PUT: true after a 200, else false.
  void followWithId(const std::optional<std::string>& userId, std::function<void(bool)> done);
  // DELETE: true after a 200, else false.
  void unfollowWithId(const std::optional<std::string>& userId, std::function<void(bool)> done);
  // One page of the followed users from `offset` (none: "0"); (empty, "0") unless a 200.
  void getFollowsWithIndex(const std::optional<std::string>& offset, Friends::Done done);
  // One page of the followers, as getFollowsWithIndex.
  void getFansWithIndex(const std::optional<std::string>& offset, Friends::Done done);

 private:
  // Runs one of the two list requests and decodes its page.
  void getFriendsWithRequest(const YQApiOperation& operation, const std::string& offset,
                             Friends::Done done);
};
