/*
 * Sends follow and unfollow requests and fetches the two user lists. Following and unfollowing
 * share one path and differ in the verb, with the user's id in the path and no body. Both lists go
 * through getFriendsWithRequest, which differs between them only in the operation it is given.
 */
#include "service/YQFollowApi.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kFollow{"followWithId:done:", Verb::Put, "syw/%@/user/following/%@", 1, true};
const YQApiOperation kUnfollow{"unfollowWithId:done:", Verb::Delete, "syw/%@/user/following/%@", 1, true};
const YQApiOperation kFollows{"getFollowsWithIndex:done:", Verb::Get, "syw/%@/user/following?offset=%@", 1, true};
const YQApiOperation kFans{"getFansWithIndex:done:", Verb::Get, "syw/%@/user/followers?offset=%@", 1, true};
// clang-format on
}  // namespace

void YQFollowApi::followWithId(const std::optional<std::string>& userId,
                               std::function<void(bool)> done) {
  // An empty callback stops the request too, so a follow cannot be sent without someone to hear
  // its result.
  if (!userId || !done) return;
  request<bool>(kFollow, {*userId}, std::nullopt, yesOn200(), std::move(done));
}

void YQFollowApi::unfollowWithId(const std::optional<std::string>& userId,
                                 std::function<void(bool)> done) {
  if (!userId || !done) return;
  request<bool>(kUnfollow, {*userId}, std::nullopt, yesOn200(), std::move(done));
}

void YQFollowApi::getFollowsWithIndex(const std::optional<std::string>& offset,
                                      Friends::Done done) {
  if (!done) return;
  getFriendsWithRequest(kFollows, offset.value_or("0"), std::move(done));
}

void YQFollowApi::getFansWithIndex(const std::optional<std::string>& offset, Friends::Done done) {
  if (!done) return;
  // Without an offset the list starts at "0": the path becomes syw/%@/user/followers?offset=0,
  // with its first placeholder still to be filled.
  getFriendsWithRequest(kFans, offset.value_or("0"), std::move(done));
}

void YQFollowApi::getFriendsWithRequest(const YQApiOperation& operation, const std::string& offset,
                                        Friends::Done done) {
  // The decoder runs after this method has returned, so it captures the operation by value and
  // does not depend on the caller's reference.
  request<Friends>(
      operation, {offset}, std::nullopt,
      {Friends(), [operation](const json& answer) { return Friends::ofObject(operation, answer); }},
      Friends::handingTo(std::move(done)));
}
