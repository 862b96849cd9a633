/*
 * Checks the follow and message calls against a fake web service, from the request line down to
 * the value given to the callback. Tables cover the ordinary operations, and separate tests cover
 * missing arguments, odd page shapes, the progress overlay, parallel calls and destruction of the
 * API object during a call. Callbacks arrive asynchronously, so a test registers its answer first,
 * makes the call and then waits for a captured result. A recurring theme is which cursor a failed
 * listing reports, because follows and messages differ there.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQFollowApi.h"
#include "service/YQMessageApi.h"

namespace yq_follow_and_message_api_test {

using namespace apitables;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

class YQFollowAndMessageApiTest : public ApiTableTest {};

// The two ids differ within each item so that the tables can tell which one was read: the follows
// row expects 7 and 8 from following_id, the fans row 5 and 6 from user_id.
const json kFriends = {{"items",
                        {{{"user_id", "5"}, {"following_id", "7"}, {"friend_status", 1}},
                         {{"user_id", "6"}, {"following_id", "8"}, {"friend_status", 3}}}},
                       {"next", 20}};
// The first message has no content and must still map. Here next is already a string, so "-1" has
// to come through unchanged.
const json kMessages = {{"items",
                         {{{"message_id", "m1"}, {"message_type", "2"}},
                          {{"message_id", "m2"}, {"message_type", "1"}, {"content", "好"}}}},
                        {"next", "-1"}};
const json kEmptyPage = {{"items", json::array()}, {"next", "0"}};
// The unread calls are expected to pass this object on whole, with its numbers still numbers.
const json kUnread = {{"number", 3}, {"timestamp", 1700000000}, {"user_avatar", "https://a/1.png"}};

}  // namespace

// An empty 204 and an empty JSON object both count as success here. When a listing fails, the
// cursor falls back to "0" even if another offset was asked for, as in the fans row, which sends
// 20.
TEST_F(YQFollowAndMessageApiTest, FollowOperations) {
  const std::string log = "request error:*, at:";
  runTable<YQFollowApi>(
      {
          {"follow", [](YQFollowApi& api, Report s) { api.followWithId("42", flag(s)); }, "PUT",
           "/syw/v2/user/following/42", true, nullptr, FakeAnswer::empty(204), true,
           notFoundAnswer(), false, false, log + "followWithId:done:"},
          {"unfollow", [](YQFollowApi& api, Report s) { api.unfollowWithId("42", flag(s)); },
           "DELETE", "/syw/v2/user/following/42", true, nullptr, FakeAnswer::json(json::object()),
           true, notFoundAnswer(), false, false, log + "unfollowWithId:done:"},
          {"follows",
           [](YQFollowApi& api, Report s) {
             // No index is given, and the request must still carry offset=0.
             api.getFollowsWithIndex(std::nullopt, page(s, &YQFriendModel::following_id));
           },
           "GET", "/syw/v2/user/following?offset=0", true, nullptr, FakeAnswer::json(kFriends),
           json{{"items", {"7", "8"}}, {"next", "20"}}, notFoundAnswer(), kEmptyPage, kEmptyPage,
           log + "getFollowsWithIndex:done:"},
          {"fans",
           [](YQFollowApi& api, Report s) {
             api.getFansWithIndex("20", page(s, &YQFriendModel::user_id));
           },
           "GET", "/syw/v2/user/followers?offset=20", true, nullptr, FakeAnswer::json(kFriends),
           json{{"items", {"5", "6"}}, {"next", "20"}}, notFoundAnswer(), kEmptyPage, kEmptyPage,
           log + "getFansWithIndex:done:"},
      },
      500);
}

TEST_F(YQFollowAndMessageApiTest, MessageOperations) {
  // The expected log text follows each method's own spelling. The delete one row writes out its
  // prefix because its space stands before the comma, and deleteAll and messageUnreadCount have no
  // "done:" since the callback is their sole argument.
  const std::string log = "request error:*, at:";
  runTable<YQMessageApi>(
      {
          {"messages",
           [](YQMessageApi& api, Report s) {
             // The offset 40 separates the two kinds of failure: a not-found answer resets the
             // cursor to "0", while no answer at all gives back "40", so the caller can ask for
             // the same page again.
             api.getMessagesWithIndex("40", page(s, &YQMessageModel::messageId));
           },
           "GET", "/syw/v2/user/messages?offset=40", true, nullptr, FakeAnswer::json(kMessages),
           json{{"items", {"m1", "m2"}}, {"next", "-1"}}, notFoundAnswer(),
           kEmptyPage,  // No answer keeps the offset that was asked for.
           json{{"items", json::array()}, {"next", "40"}}, log + "getMessagesWithIndex:done:"},
          {"delete one", [](YQMessageApi& api, Report s) { api.deleteWithId("m1", flag(s)); },
           "DELETE", "/syw/v2/user/messages/m1", true, nullptr, FakeAnswer::empty(200), true,
           notFoundAnswer(), false, false, "request error:* ,at:deleteWithId:done:"},
          {"delete all", [](YQMessageApi& api, Report s) { api.deleteAll(flag(s)); }, "DELETE",
           "/syw/v2/user/messages", true, nullptr, FakeAnswer::empty(204), true, notFoundAnswer(),
           false, false, log + "deleteAll:"},
          {"unread messages", [](YQMessageApi& api, Report s) { api.messageUnreadCount(raw(s)); },
           "GET", "/syw/v2/user/messages/unread/number", true, nullptr, FakeAnswer::json(kUnread),
           kUnread, notFoundAnswer(), notFound(), nullptr, log + "messageUnreadCount:"},
          {"unread reading circle",
           [](YQMessageApi& api, Report s) { api.readerClubUnreadCountWithTimestamp(0, raw(s)); },
           "GET", "/syw/v2/circle/contents/unread/number?last_timestamp=0", true, nullptr,
           FakeAnswer::json(kUnread), kUnread, notFoundAnswer(), notFound(), nullptr,
           log + "readerClubUnreadCountWithTimestamp:done:"},
          {"unread columnists",
           [](YQMessageApi& api, Report s) {
             // This value is far above the 32-bit limit of 2147483647, so it shows that the
             // timestamp reaches the query string without being cut or rounded.
             api.columnistUnreadCountWithTimestamp(1700000000123LL, raw(s));
           },
           "GET", "/syw/v2/column/contents/unread/number?last_timestamp=1700000000123", true,
           nullptr, FakeAnswer::json(kUnread), kUnread, notFoundAnswer(), notFound(), nullptr,
           log + "columnistUnreadCountWithTimestamp:done:"},
      },
      500);
}

TEST_F(YQFollowAndMessageApiTest, MissingArgumentsSendNothing) {
  expectNothingSent<YQFollowApi>({
      {"follow without id",
       [](YQFollowApi& api, Report s) { api.followWithId(std::nullopt, flag(s)); }},
      {"unfollow without id",
       [](YQFollowApi& api, Report s) { api.unfollowWithId(std::nullopt, flag(s)); }},
      {"follow without callback", [](YQFollowApi& api, Report) { api.followWithId("1", nullptr); }},
      {"follows without callback",
       [](YQFollowApi& api, Report) { api.getFollowsWithIndex("0", nullptr); }},
      {"fans without callback",
       [](YQFollowApi& api, Report) { api.getFansWithIndex("0", nullptr); }},
  });
  // The messages row also leaves out the index, but that argument is optional, as the overlay test
  // below shows; the missing callback is what must stop the request.
  expectNothingSent<YQMessageApi>({
      {"delete without id",
       [](YQMessageApi& api, Report s) { api.deleteWithId(std::nullopt, flag(s)); }},
      {"messages without callback",
       [](YQMessageApi& api, Report) { api.getMessagesWithIndex(std::nullopt, nullptr); }},
      {"delete all without callback", [](YQMessageApi& api, Report) { api.deleteAll(nullptr); }},
      {"unread without callback",
       [](YQMessageApi& api, Report) { api.messageUnreadCount(nullptr); }},
      {"circle unread without callback",
       [](YQMessageApi& api, Report) { api.readerClubUnreadCountWithTimestamp(1, nullptr); }},
      {"columnist unread without callback",
       [](YQMessageApi& api, Report) { api.columnistUnreadCountWithTimestamp(1, nullptr); }},
  });
}

TEST_F(YQFollowAndMessageApiTest, PagesOfOtherShapes) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    json expected;
  };
  // The user_id 5 is a number here, and that item is dropped, while the string ids in kFriends
  // map. In the list row the item itself would map, but the answer as a whole must be an object,
  // so the result is the empty page.
  const std::vector<Case> cases = {
      // Items that do not map give no records, but the cursor still comes from "next".
      {"unmappable items",
       FakeAnswer::json({{"items", {{{"user_id", 5}}}}, {"next", "40"}}),
       {{"items", json::array()}, {"next", "40"}}},
      {"a list answer", FakeAnswer::json(json::array({{{"user_id", "5"}}})), kEmptyPage},
      {"no next",
       FakeAnswer::json({{"items", json::array()}}),
       {{"items", json::array()}, {"next", "(null)"}}},
      {"an empty 200", FakeAnswer::empty(200), kEmptyPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered without a query string, yet it has to match the request, which carries an offset.
    world.service.on("GET", "/syw/v2/user/followers", c.answer);
    EXPECT_EQ(run<YQFollowApi>([](YQFollowApi& a, Report s) {
                a.getFansWithIndex("0", page(s, &YQFriendModel::user_id));
              }),
              c.expected);
  }
}

TEST_F(YQFollowAndMessageApiTest, MessagesWithoutAnAnswerKeepTheOffsetAndHideTheOverlay) {
  // The application object is shared by the whole process. It is reset before and after, so that
  // no window from another test is around here and this one does not linger for the next.
  platform::Application::shared().resetForTesting();
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();

  // The delay keeps the call pending long enough for the overlay to be seen on screen before the
  // answer removes it.
  world.service.on("GET", ".*", FakeAnswer::json(kMessages).after(0.2));
  YQMessageApi api;
  api.setShowProgressView(true);
  // The callbacks hold their own reference to the result, so it stays valid for as long as one of
  // them exists.
  auto result = std::make_shared<std::optional<json>>();
  api.getMessagesWithIndex(
      std::nullopt, page([result](json value) { *result = value; }, &YQMessageModel::messageId));
  auto hud = platform::ProgressHUD::hudFor(window);
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->isShowing());
  ASSERT_TRUE(servicetest::waitFor([&] { return result->has_value(); }));
  EXPECT_EQ((**result)["next"], "-1");
  EXPECT_FALSE(api.loadingHUD());

  // No connection at all: the offset that was sent comes back, "0" when none was given.
  world.service.stop();
  for (const std::optional<std::string>& offset :
       {std::optional<std::string>("60"), std::optional<std::string>()}) {
    // The arrow matters: this empties the optional and keeps the shared object that the callbacks
    // write to. Without it the wait below would end at once on the previous value.
    result->reset();
    api.getMessagesWithIndex(
        offset, page([result](json value) { *result = value; }, &YQMessageModel::messageId));
    ASSERT_TRUE(servicetest::waitFor([&] { return result->has_value(); }));
    EXPECT_EQ(**result, (json{{"items", json::array()}, {"next", offset.value_or("0")}}));
  }
  EXPECT_FALSE(api.loadingHUD());
  platform::Application::shared().resetForTesting();
}

// Calls started together on one object must not replace or cancel each other: three answers and
// three requests are expected.
TEST_F(YQFollowAndMessageApiTest, ThreeUnreadCallsOnOneObjectAllComplete) {
  world.service.on("GET", ".*", FakeAnswer::json(kUnread));
  YQMessageApi api;
  int answered = 0;
  auto count = [&answered](json answer) {
    // Counting just the answers that carry the number 3 keeps a failed call from passing as a
    // completed one. A null answer is harmless, because indexing a non-const null json value turns
    // it into an object with a null entry.
    if (answer["number"] == 3) ++answered;
  };
  api.messageUnreadCount(count);
  api.readerClubUnreadCountWithTimestamp(5, count);
  api.columnistUnreadCountWithTimestamp(6, count);
  ASSERT_TRUE(servicetest::waitFor([&] { return answered == 3; }));
  EXPECT_EQ(world.service.requestCount(), 3u);
}

TEST_F(YQFollowAndMessageApiTest, DestroyingTheApiCancelsItsCall) {
  // The request is left hanging, so the callback can be set off only by destroying the object.
  world.service.on("GET", ".*", FakeAnswer::noAnswer());
  auto api = std::make_unique<YQFollowApi>();
  auto results = std::make_shared<std::vector<json>>();
  auto sink = [results](json value) { results->push_back(value); };
  api->getFollowsWithIndex("10", page(sink, &YQFriendModel::user_id));
  // Waiting until the service has seen the request makes sure that a running call is cancelled,
  // not one that is still to be sent.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 1; }));
  api.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return results->size() == 1; }));
  // The callback still runs after its object is gone. The cursor is "0" although offset 10 was
  // sent, unlike a message listing that gets no answer.
  EXPECT_EQ(results->front(), kEmptyPage);
}

TEST_F(YQFollowAndMessageApiTest, AFollowWithoutABodySaysSo) {
  world.service.on("PUT", ".*", FakeAnswer::empty(204));
  YQFollowApi api;
  std::optional<bool> followed;
  api.followWithId("42", [&followed](bool done) { followed = done; });
  ASSERT_TRUE(servicetest::waitFor([&] { return followed.has_value(); }));
  EXPECT_TRUE(*followed);
  auto request = *world.service.lastRequest();
  // A PUT without a body must still state its length as zero, rather than leave the header out.
  EXPECT_EQ(request.header("Content-Length"), "0");
  EXPECT_EQ(request.body, "");
}

}  // namespace yq_follow_and_message_api_test
