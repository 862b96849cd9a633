/*
 * Runs YQFavoriteApi against a fake web service and checks both the request that goes out and the
 * value the callback receives. The first test is a table whose rows pair a call with its expected
 * request, prepared answers and the results wanted for them. The second checks that calls lacking
 * an argument stay off the network. The last two register oddly shaped answers one at a time and
 * wait for the asynchronous callback before comparing.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "service/YQFavoriteApi.h"

namespace yq_favorite_api_test {

using namespace apitables;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

class YQFavoriteApiTest : public ApiTableTest {};

// Ids come as numbers and as strings, and the first item has no title; both items must still map.
// The table expects the ids as "31" and "32", and the number 20 in next as "20".
const json kFavorites = {{"items",
                          {{{"collection_id", 31}, {"content_id", 9}, {"content_type", 2}},
                           {{"collection_id", "32"}, {"content_id", "10"}, {"title", "猫"}}}},
                         {"next", 20}};
// What a failed listing must hand over: no items, and the cursor as the string "0" rather than a
// number.
const json kEmptyPage = {{"items", json::array()}, {"next", "0"}};

}  // namespace

TEST_F(YQFavoriteApiTest, Operations) {
  const std::string log = "request error:*, at:";
  runTable<YQFavoriteApi>(
      {
          {"add", [](YQFavoriteApi& api, Report s) { api.addFavoriteWithContentId("9", flag(s)); },
           "PUT", "/syw/v2/user/collections", true, json{{"content_id", "9"}},
           FakeAnswer::json({{"collection_id", 31}}), true, notFoundAnswer(), false, false,
           log + "addFavoriteWithContentId:done:"},
          {"delete one",
           [](YQFavoriteApi& api, Report s) { api.deleteFavoriteWithContentId("9", flag(s)); },
           "DELETE", "/syw/v2/user/collections", true, json{{"content_id", "9"}},
           FakeAnswer::empty(204), true, notFoundAnswer(), false, false,
           log + "deleteFavoriteWithContentId:done:"},
          {"delete several",
           [](YQFavoriteApi& api, Report s) {
             // The ids travel in the body as an array under collection_ids. Unlike an add, a
             // delete counts an empty 200 as success.
             api.deleteFavoriteWithIds(std::vector<std::string>{"31", "32"}, flag(s));
           },
           "DELETE", "/syw/v2/user/collections/batch", true, json{{"collection_ids", {"31", "32"}}},
           FakeAnswer::empty(200), true, notFoundAnswer(), false, false,
           log + "deleteFavoriteWithIds:done:"},
          {"favourites",
           [](YQFavoriteApi& api, Report s) {
             api.getFavoritesWithIndex(std::nullopt, page(s, &YQFavoriteModel::collection_id));
           },
           "GET", "/syw/v2/user/collections?offset=0", true, nullptr, FakeAnswer::json(kFavorites),
           json{{"items", {"31", "32"}}, {"next", "20"}}, notFoundAnswer(), kEmptyPage, kEmptyPage,
           log + "getFavoritesWithIndex:done:"},
      },
      500);
}

TEST_F(YQFavoriteApiTest, MissingArgumentsSendNothing) {
  expectNothingSent<YQFavoriteApi>({
      {"add without id",
       [](YQFavoriteApi& api, Report s) { api.addFavoriteWithContentId(std::nullopt, flag(s)); }},
      {"delete without id",
       [](YQFavoriteApi& api, Report s) {
         api.deleteFavoriteWithContentId(std::nullopt, flag(s));
       }},
      {"batch without ids",
       [](YQFavoriteApi& api, Report s) { api.deleteFavoriteWithIds(std::nullopt, flag(s)); }},
      {"add without callback",
       [](YQFavoriteApi& api, Report) { api.addFavoriteWithContentId("9", nullptr); }},
      {"batch without callback",
       [](YQFavoriteApi& api, Report) {
         api.deleteFavoriteWithIds(std::vector<std::string>{"1"}, nullptr);
       }},
      {"list without callback",
       [](YQFavoriteApi& api, Report) { api.getFavoritesWithIndex("0", nullptr); }},
  });
}

// A 200 is not enough for an add: the body must be a JSON object, even an empty one. The 409 row
// shows the reverse, an object that does not count because the status is wrong.
TEST_F(YQFavoriteApiTest, AddingSaysYesOnlyForADictionary) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    bool added;
  };
  const std::vector<Case> cases = {
      {"a dictionary", FakeAnswer::json(json::object()), true},
      {"an empty 200", FakeAnswer::empty(200), false},
      {"a list", FakeAnswer::json(json::array()), false},
      {"a conflict", FakeAnswer::json({{"code", "AccountHasExist"}}, 409), false},
  };
  YQFavoriteApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round registers the same pattern again, so the loop relies on the newest answer taking
    // over from the one before.
    world.service.on("PUT", ".*", c.answer);
    // Declared inside the loop so that a result from the previous round cannot end the wait early.
    std::optional<bool> got;
    api.addFavoriteWithContentId("9", [&got](bool added) { got = added; });
    ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.added);
  }
}

TEST_F(YQFavoriteApiTest, PagesOfOtherShapes) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    json expected;
  };
  // The cursor is read apart from the items: an item that cannot be mapped is dropped while next
  // 60 still becomes "60". A missing next gives the text "(null)", whereas an answer that is not
  // an object gives "0".
  const std::vector<Case> cases = {
      {"the last page",
       FakeAnswer::json({{"items", json::array()}, {"next", "-1"}}),
       {{"items", json::array()}, {"next", "-1"}}},
      {"unmappable items",
       FakeAnswer::json({{"items", {{{"title", 1}}}}, {"next", "60"}}),
       {{"items", json::array()}, {"next", "60"}}},
      {"no next",
       FakeAnswer::json({{"items", json::array()}}),
       {{"items", json::array()}, {"next", "(null)"}}},
      {"a list answer", FakeAnswer::json(json::array()), kEmptyPage},
      // Another status answers "0", not the offset that was asked for.
      {"a server error", FakeAnswer::text("down", 500), kEmptyPage},
  };
  YQFavoriteApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.on("GET", ".*", c.answer);
    std::optional<json> got;
    api.getFavoritesWithIndex(
        "40", page([&got](json value) { got = value; }, &YQFavoriteModel::collection_id));
    ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.expected);
  }
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/user/collections?offset=40");
}

}  // namespace yq_favorite_api_test
