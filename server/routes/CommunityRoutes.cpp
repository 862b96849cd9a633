// The reading-circle and columnist feeds, columnists, follows and fans, messages and the
// unread counts.
#include <algorithm>

#include "server/Call.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// The order of the two ids carries the meaning. For follows the follower comes first, so "3:8"
// says that 3 follows 8 and "8:3" the reverse; for praise it is the reader, then the content.
std::string pairKey(const std::string& a, const std::string& b) { return a + ":" + b; }

// Reverses the store's order without comparing any time, so it relies on the store listing older
// documents first.
std::vector<json> newestFirst(std::vector<json> items) {
  std::reverse(items.begin(), items.end());
  return items;
}

// "0" none, "1" the reader follows them, "2" they follow the reader, "3" both.
std::string friendStatus(Call& call, const std::string& userId) {
  // The two lookups differ only in the order of the pair, one for each direction.
  const bool follows = call.store().get("follow", pairKey(call.userId(), userId)).has_value();
  const bool followed = call.store().get("follow", pairKey(userId, call.userId())).has_value();
  // Each direction has its own weight, 1 and 2, so the sum tells the four cases apart: followed
  // back but not following gives "2", both give "3".
  return std::to_string((follows ? 1 : 0) + (followed ? 2 : 0));
}

// Builds a feed as the caller sees it. Hidden contents and those tied to a course stay out, and
// the columnist feed narrows the same list further. The counts and states are worked out for each
// content on each call and are set on copies, not stored.
std::vector<json> feed(Call& call, bool columnists) {
  std::vector<json> out;
  for (auto content : newestFirst(call.store().list("content", [&](const json& c) {
         return textOf(c, "is_open") != "0" && textOf(c, "course_id").empty() &&
                (!columnists || textOf(c, "is_columnist") == "1");
       }))) {
    const std::string contentId = textOf(content, "content_id");
    content["comment_count"] =
        call.store()
            .list("comment",
                  [&](const json& comment) { return textOf(comment, "content_id") == contentId; })
            .size();
    content["praise_status"] =
        call.store().get("praise", pairKey(call.userId(), contentId)).has_value() ? 1 : 0;
    // The feeds send this state as a number, while the friend lists send it as text. The
    // conversion cannot fail, since friendStatus gives a single digit from 0 to 3.
    content["friend_status"] = std::stoi(friendStatus(call, textOf(content, "user_id")));
    out.push_back(std::move(content));
  }
  return out;
}

// userId is the other person, not the caller, and friends picks the right side of the follow. Both
// ids of the follow are passed on as stored and must be present in it.
json friendOf(Call& call, const json& follow, const std::string& userId) {
  const json user = required(call, "user", userId, "user");
  json item = {{"user_id", userId},
               {"following_id", follow["following_id"]},
               {"follower_id", follow["follower_id"]},
               {"user_name", user.value("user_name", "")},
               {"avatar", user.value("avatar", "")},
               {"avatar_thumb", user.value("avatar_thumb", "")},
               {"province", user.value("province", "")},
               {"city", user.value("city", "")},
               {"is_columnist", user.value("is_columnist", "0")},
               {"friend_status", friendStatus(call, userId)},
               {"create_at", follow.value("create_at", 0)}};
  // A member without a signature or a child's age sends none.
  if (user.contains("signature")) item["signature"] = user["signature"];
  // The user's baby_age goes out under the name "age".
  if (user.contains("baby_age")) item["age"] = user["baby_age"];
  return item;
}

Answer friends(Call& call, bool following) {
  std::vector<json> items;
  for (const auto& follow : newestFirst(call.store().list("follow", [&](const json& f) {
         // For the people the caller follows, the caller is the follower and the other side is the
         // one followed; for the fans the two fields swap. The choice here and the one below must
         // stay opposite, or the list would show the caller.
         return textOf(f, following ? "follower_id" : "following_id") == call.userId();
       }))) {
    items.push_back(
        friendOf(call, follow, textOf(follow, following ? "following_id" : "follower_id")));
  }
  return Answer::ok(offsetPage(items, call.cursor("offset")));
}

Answer follow(Call& call, bool on) {
  const std::string userId = call.path("user_id");
  required(call, "user", userId, "user");
  // Refused for following and unfollowing alike, so no follow can pair a user with themselves
  // here.
  if (userId == call.userId()) throw ServiceError::badInput("user_id", "is the user's own");
  const std::string id = pairKey(call.userId(), userId);
  if (on) {
    // The id is fixed by the pair, so following someone again rewrites the one document with a new
    // create_at and the fan count stays the same.
    call.store().put("follow", id,
                     {{"follow_id", id},
                      {"follower_id", call.userId()},
                      {"following_id", userId},
                      {"create_at", nowSeconds()}});
  } else {
    call.store().remove("follow", id);
  }
  return Answer::ok();
}

std::vector<json> messagesOf(Call& call) {
  return newestFirst(call.store().list("message", [&](const json& message) {
    return textOf(message, "to_user_id") == call.userId();
  }));
}

// How many feed posts came after the time stamp the client last saw.
Answer unreadFeed(Call& call, bool columnists) {
  const long long seen = call.cursor("last_timestamp");
  // Starting from the client's own stamp means the returned one cannot go back: with nothing new,
  // the client gets its own value again.
  long long newest = seen;
  long long count = 0;
  std::string avatar;
  for (const auto& content : feed(call, columnists)) {
    const long long at = content.value("timestamp", 0LL);
    // The comparison is strict, so the post that set the last stamp is not counted again. With 100
    // seen and posts at 130, 120 (the caller's own) and 90, the number is 1 and the stamp 130.
    if (at > seen && textOf(content, "user_id") != call.userId()) {
      // The feed runs newest first, so the first post counted supplies the avatar; the later ones
      // only raise the number.
      if (count++ == 0) avatar = content.value("avatar", "");
      newest = std::max(newest, at);
    }
  }
  return Answer::ok({{"number", count}, {"timestamp", newest}, {"user_avatar", avatar}});
}
}  // namespace

// The paired routes share one handler and differ by a flag: feed and unreadFeed take columnists,
// friends takes following, follow takes on.
std::vector<Route> communityRoutes() {
  return {
      {"GET", "/syw/v2/column/contents", Token::Required,
       [](Call& call) { return Answer::ok(offsetPage(feed(call, true), call.cursor("offset"))); }},
      {"GET", "/syw/v2/circle/contents", Token::Required,
       [](Call& call) { return Answer::ok(offsetPage(feed(call, false), call.cursor("offset"))); }},
      {"GET", "/syw/v2/users/columnists", Token::Required,
       [](Call& call) {
         std::vector<json> authors;
         for (const auto& user : call.store().list(
                  "user", [](const json& u) { return textOf(u, "is_columnist") == "1"; })) {
           const std::string userId = textOf(user, "user_id");
           // The follow count is the number of follows that point at this author. Every author is
           // built before the page is cut, so the offset applies to the full list.
           authors.push_back(
               {{"user_id", userId},
                {"user_name", user.value("user_name", "")},
                {"avatar", user.value("avatar", "")},
                {"signature", user.value("signature", "")},
                {"age", user.value("baby_age", "")},
                {"follow_count",
                 call.store()
                     .list("follow",
                           [&](const json& f) { return textOf(f, "following_id") == userId; })
                     .size()},
                {"friend_status", std::stoi(friendStatus(call, userId))}});
         }
         return Answer::ok(offsetPage(authors, call.cursor("offset")));
       }},
      {"PUT", "/syw/v2/user/following/:user_id", Token::Required,
       [](Call& call) { return follow(call, true); }},
      {"DELETE", "/syw/v2/user/following/:user_id", Token::Required,
       [](Call& call) { return follow(call, false); }},
      {"GET", "/syw/v2/user/following", Token::Required,
       [](Call& call) { return friends(call, true); }},
      {"GET", "/syw/v2/user/followers", Token::Required,
       [](Call& call) { return friends(call, false); }},
      {"GET", "/syw/v2/user/messages", Token::Required,
       [](Call& call) {
         // The page is cut before the messages are marked, so the answer still shows which ones
         // were unread. Messages on other pages keep their state.
         json page = offsetPage(messagesOf(call), call.cursor("offset"));
         // The messages shown are read from now on.
         for (const auto& message : page["items"]) {
           // The mark goes on a copy because the page itself is returned afterwards.
           json read = message;
           read["is_read"] = "1";
           call.store().put("message", textOf(message, "message_id"), read);
         }
         return Answer::ok(page);
       }},
      {"DELETE", "/syw/v2/user/messages/:message_id", Token::Required,
       [](Call& call) {
         auto message = call.store().get("message", call.path("message_id"));
         // Another user's message gets the same answer as a missing one, so the caller does not
         // learn that it exists.
         if (!message || textOf(*message, "to_user_id") != call.userId()) {
           throw ServiceError::notFound("message " + call.path("message_id"));
         }
         call.store().remove("message", call.path("message_id"));
         return Answer::ok();
       }},
      {"DELETE", "/syw/v2/user/messages", Token::Required,
       [](Call& call) {
         // messagesOf returns a list of its own, so removing from the store does not disturb the
         // loop.
         for (const auto& message : messagesOf(call)) {
           call.store().remove("message", textOf(message, "message_id"));
         }
         return Answer::ok();
       }},
      {"GET", "/syw/v2/user/messages/unread/number", Token::Required,
       [](Call& call) {
         long long count = 0;
         std::string avatar;
         for (const auto& message : messagesOf(call)) {
           // Any value other than "1" counts as unread.
           if (textOf(message, "is_read") == "1") continue;
           // The messages run newest first, so the avatar is that of the latest unread one, and it
           // stays empty when there is none.
           if (count++ == 0) avatar = message.value("avatar", "");
         }
         // The stamp is the time of this call, whereas unreadFeed returns that of the newest post
         // counted.
         return Answer::ok(
             {{"number", count}, {"timestamp", nowSeconds()}, {"user_avatar", avatar}});
       }},
      {"GET", "/syw/v2/circle/contents/unread/number", Token::Required,
       [](Call& call) { return unreadFeed(call, false); }},
      {"GET", "/syw/v2/column/contents/unread/number", Token::Required,
       [](Call& call) { return unreadFeed(call, true); }},
  };
}

}  // namespace sywservice
