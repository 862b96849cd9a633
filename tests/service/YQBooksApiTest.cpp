/*
 * Runs the operations of YQBooksApi against a fake service, mostly from a table whose rows hold a
 * call, the request it must send and the text its callback must produce for a 200, a 404 and a
 * 503. The callbacks turn their values into one short string, such as "YES|[5]", so that
 * operations with different result types can share one runner. Separate tests then cover what a
 * row cannot show: missing arguments, answers of the wrong shape, cursors and logging. They reuse
 * the service and the log of the shared fixture, so each registers its own answer before it calls,
 * and clears the log where earlier lines would disturb the check.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "service/YQBooksApi.h"

namespace yq_books_api_test {

using nlohmann::json;
using platform::testing::FakeAnswer;
using namespace apitables;

namespace {
using Api = YQBooksApi;
using Book = YQBookOfBookshelfModel;

// Writes a list as its goods ids, which keeps an empty list, "[]", apart from no list at all,
// "nil". Many expectations here rest on that difference.
std::string books(const Api::Books& list) { return many(list, &Book::goods_id); }

// Every operation as one row: its request, then what a 200, a 404 and a 503 give.
std::vector<Row<Api>> bookRows() {
  const json oneBook = {{"items", {{{"goods_id", 5}, {"isbn_id", 978}}}}};
  return {
      {"getBookWithISBN:orChannelId:done: (isbn)",
       [](Api& api, Report s) {
         // The flag and the list are separate results: the number 1 in book_exists gives YES, and
         // the list is built from items by itself.
         api.getBookWithISBN("978", std::nullopt,
                             [s](bool found, auto list) { s(joined(found, books(list))); });
       },
       "GET", "/syw/v2/scan?isbn=978", true, nullptr,
       FakeAnswer::json({{"book_exists", 1}, {"items", {{{"goods_id", 5}}}}}), "YES|[5]",
       notFoundAnswer(), "NO|nil", "NO|nil",
       "request error:*, at:getBookWithISBN:orChannelId:done:", true},
      {"getBookWithISBN:orChannelId:done: (channel)",
       [](Api& api, Report s) {
         // With both an ISBN and a channel given, the channel wins: the expected query is
         // channel_id=c3 and holds no isbn.
         api.getBookWithISBN("978", "c3",
                             [s](bool found, auto list) { s(joined(found, books(list))); });
       },
       "GET", "/syw/v2/scan?channel_id=c3", true, nullptr,
       FakeAnswer::json({{"book_exists", 0}, {"items", json::array()}}), "NO|[]", notFoundAnswer(),
       "NO|nil", "NO|nil", "request error:*, at:getBookWithISBN:orChannelId:done:", true},
      {"addToBookshelfWithBookId:done:",
       [](Api& api, Report s) { api.addToBookshelfWithBookId("5", [s](bool ok) { s(text(ok)); }); },
       "POST",
       "/syw/v2/user/bookshelf",
       true,
       {{"goods_id", "5"}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error:*, at:addToBookshelfWithBookId:done:",
       false},
      {"getBooksWithGoodsId:done:",
       [](Api& api, Report s) { api.getBooksWithGoodsId("5", [s](auto list) { s(books(list)); }); },
       "GET", "/syw/v2/goods/5/books", true, nullptr,
       FakeAnswer::json({{"items", {{{"goods_id", 6}}, {{"goods_id", 7}}}}}), "[6,7]",
       notFoundAnswer(), "nil", "nil", "", true},
      {"getUserBooksOfBookshelfWithIndex:done:",
       [](Api& api, Report s) {
         // A missing index asks for page 0. The two failures differ on purpose in the expected
         // text: a 404 hands over an empty list and a 503 no list, both with 1 for the next page
         // and for the total.
         api.getUserBooksOfBookshelfWithIndex(std::nullopt, [s](auto list, auto next, auto total) {
           s(joined(books(list), next, total));
         });
       },
       "GET", "/syw/v2/user/bookshelf?page=0", true, nullptr,
       FakeAnswer::json({{"items", {{{"goods_id", 5}}}}, {"next_page", 2}, {"total_pages", 3}}),
       "[5]|2|3", notFoundAnswer(), "[]|1|1", "nil|1|1",
       "request error:*, at:getUserBooksOfBookshelfWithIndex:done:", true},
      {"getUserRecommendBooksOfBookshelf:",
       [](Api& api, Report s) {
         // The answer wraps a single book in "recommendation" instead of a list, so the result is
         // "9" and not "[9]".
         api.getUserRecommendBooksOfBookshelf([s](auto book) { s(one(book, &Book::goods_id)); });
       },
       "GET", "/syw/v2/user/bookshelf/recommended", true, nullptr,
       FakeAnswer::json({{"recommendation", {{"goods_id", 9}}}}), "9", notFoundAnswer(), "nil",
       "nil", "request error:*, at:getUserRecommendBooksOfBookshelf:", false},
      {"getBooksOfBookshelfWithIndex:keyword:done:",
       [](Api& api, Report s) {
         // The keyword is sent as percent-encoded UTF-8, three bytes for each of the two
         // characters. Here a failure gives an empty list and the cursor "0", unlike the bookshelf
         // pages above, which fall back to 1.
         api.getBooksOfBookshelfWithIndex("2", "小猫", [s](auto list, auto next) {
           s(joined(many(list, &Book::goods_id), next));
         });
       },
       "GET", "/syw/v2/user/bookshelf/search?page=2&q=%E5%B0%8F%E7%8C%AB", true, nullptr,
       FakeAnswer::json({{"items", {{{"goods_id", 5}}}}, {"next_page", -1}}), "[5]|-1",
       notFoundAnswer(), "[]|0", "[]|0",
       "request error:*, at:getBooksOfBookshelfWithIndex:keyword:done:", false},
      {"removeBooksOfBookshelfWithShelfIds:done:",
       [](Api& api, Report s) {
         // The ids travel as a JSON list in the body of the DELETE, so the path is the same as for
         // adding a book and only the method tells the two apart.
         api.removeBooksOfBookshelfWithShelfIds(std::vector<std::string>{"s1", "s2"},
                                                [s](bool ok) { s(text(ok)); });
       },
       "DELETE",
       "/syw/v2/user/bookshelf",
       true,
       {{"shelf_ids", {"s1", "s2"}}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error:*, at:removeBooksOfBookshelfWithShelfIds:done:",
       false},
      {"getBooksWithKeyword:done:",
       [](Api& api, Report s) {
         // The answer is passed on as unmapped JSON, which is why the expected 200 text is the
         // list itself and a failure shows as "null" instead of "nil".
         api.getBooksWithKeyword("cat", [s](json answer) { s(text(answer)); });
       },
       "GET", "/syw/v2/search/books?source=syw-ios&q=cat", false, nullptr,
       FakeAnswer::json(json::array({{{"bookname", "Cat"}, {"isbn_id", "1"}}})),
       R"([{"bookname":"Cat","isbn_id":"1"}])", notFoundAnswer(), "null", "null",
       "request error:*, at:getBooksWithKeyword:done:", false},
      {"getDetailOfBook:done:",
       [](Api& api, Report s) {
         // The service sends isbn_id as the number 978 and the model gives it as text.
         api.getDetailOfBook("978", [s](auto book) { s(one(book, &Book::isbn_id)); });
       },
       "GET", "/syw/v2/bookshelf/books/978", true, nullptr,
       FakeAnswer::json({{"goods_id", 5}, {"isbn_id", 978}, {"is_course", 1}}), "978",
       notFoundAnswer(), "nil", "nil", "request error:*, at:getDetailOfBook:done:", true},
      {"getCoursesOfBook:done:",
       [](Api& api, Report s) {
         api.getCoursesOfBook("978",
                              [s](auto list) { s(many(list, &YQOfferCourseModel::course_id)); });
       },
       "GET", "/syw/v2/bookshelf/books/978/courses", true, nullptr,
       FakeAnswer::json({{"items", {{{"course_id", 1}}}}}), "[1]", notFoundAnswer(), "nil", "nil",
       "request error:*, at:getCoursesOfBook:done:", true},
      {"getVideosOfBook:done:",
       [](Api& api, Report s) {
         // Videos and audios share one model and differ in the last part of the path; the ids "v1"
         // and "a1" in the two rows keep a mixed-up answer from passing.
         api.getVideosOfBook(
             "978", [s](auto list) { s(many(list, &YQCourseResourceModel::resource_id)); });
       },
       "GET", "/syw/v2/bookshelf/books/978/videos", true, nullptr,
       FakeAnswer::json({{"items", {{{"resource_id", "v1"}}}}}), "[v1]", notFoundAnswer(), "nil",
       "nil", "request error:*, at:getVideosOfBook:done:", true},
      {"getAudiosOfBook:done:",
       [](Api& api, Report s) {
         api.getAudiosOfBook(
             "978", [s](auto list) { s(many(list, &YQCourseResourceModel::resource_id)); });
       },
       "GET", "/syw/v2/bookshelf/books/978/audios", true, nullptr,
       FakeAnswer::json({{"items", {{{"resource_id", "a1"}}, {{"resource_id", "a2"}}}}}), "[a1,a2]",
       notFoundAnswer(), "nil", "nil", "request error:*, at:getAudiosOfBook:done:", true},
      {"getArticlesOfBook:done:",
       [](Api& api, Report s) {
         api.getArticlesOfBook(
             "978", [s](auto list) { s(many(list, &YQArticleOfBookModel::content_id)); });
       },
       "GET", "/syw/v2/bookshelf/books/978/contents", true, nullptr,
       FakeAnswer::json({{"items", {{{"content_id", "c1"}}}}}), "[c1]", notFoundAnswer(), "nil",
       "nil", "request error:*, at:getArticlesOfBook:done:", true},
  };
}

using YQBooksApiTest = ApiTableTest;
}  // namespace

TEST_F(YQBooksApiTest, EveryOperationAsItsRowSays) { runTable(bookRows()); }

TEST_F(YQBooksApiTest, AMissingRequiredArgumentSendsNothingAndCallsNothingBack) {
  // Answers whatever is asked, so a request sent by mistake would succeed and show up in both
  // counters below instead of failing quietly.
  world.service.on("*", ".*", FakeAnswer::json(json::object()));
  int calls = 0;
  // Takes arguments of any number and type, so one counter fits the differing callback signatures.
  auto any = [&calls](auto&&...) { ++calls; };
  const std::optional<std::string> none;
  Api api;
  // The scan accepts either value in place of the other, so both have to be missing before it
  // refuses. For the other calls one missing id, keyword or callback is enough.
  api.getBookWithISBN(none, none, any);
  api.getBookWithISBN("978", "c3", nullptr);
  api.addToBookshelfWithBookId(none, any);
  api.addToBookshelfWithBookId("5", nullptr);
  api.getBooksWithGoodsId(none, any);
  api.getUserBooksOfBookshelfWithIndex("1", nullptr);
  api.getUserRecommendBooksOfBookshelf(nullptr);
  api.getBooksOfBookshelfWithIndex("1", none, any);
  api.getBooksOfBookshelfWithIndex("1", "cat", nullptr);
  api.removeBooksOfBookshelfWithShelfIds(std::nullopt, any);
  api.removeBooksOfBookshelfWithShelfIds(std::vector<std::string>{"s1"}, nullptr);
  api.getBooksWithKeyword(none, any);
  api.getBooksWithKeyword("cat", nullptr);
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(world.service.requestCount(), 0u);
  EXPECT_EQ(calls, 0);
}

// These five calls have no argument test: without an id they still send, with "(null)" in the
// place of the id, and a null callback is accepted. A guard added to one of them would change what
// is pinned here.
TEST_F(YQBooksApiTest, TheBookCallsCheckNothing) {
  const std::optional<std::string> none;
  expectPaths<Api>(
      {
          {[&](Api& api) { api.getDetailOfBook(none, nullptr); }, "/syw/v2/bookshelf/books/(null)"},
          {[&](Api& api) { api.getCoursesOfBook(none, nullptr); },
           "/syw/v2/bookshelf/books/(null)/courses"},
          {[&](Api& api) { api.getVideosOfBook(none, nullptr); },
           "/syw/v2/bookshelf/books/(null)/videos"},
          {[&](Api& api) { api.getAudiosOfBook(none, nullptr); },
           "/syw/v2/bookshelf/books/(null)/audios"},
          {[&](Api& api) { api.getArticlesOfBook(none, nullptr); },
           "/syw/v2/bookshelf/books/(null)/contents"},
      },
      FakeAnswer::json({{"items", json::array()}}));
}

TEST_F(YQBooksApiTest, TheScanFoundFlag) {
  auto scan = [](Api& api, Report s) {
    api.getBookWithISBN("978", std::nullopt,
                        [s](bool found, auto list) { s(joined(found, books(list))); });
  };
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"book_exists", 1}, {"items", json::array()}}, "YES|[]"},
      {{{"book_exists", 1.0}, {"items", {{{"goods_id", 5}}}}}, "YES|[5]"},
      {{{"book_exists", 0}, {"items", json::array()}}, "NO|[]"},
      {{{"book_exists", 2}, {"items", json::array()}}, "NO|[]"},
      {{{"book_exists", "1"}, {"items", json::array()}}, "NO|[]"},
      {{{"items", json::array()}}, "NO|[]"},
      {{{"book_exists", 1}, {"items", {{{"goods_id", 5}}, {{"goods_name", 3}}}}}, "YES|nil"},
      {{{"book_exists", 1}}, "YES|nil"},
      {json::array(), "NO|nil"},
  };
  for (const auto& [answer, expected] : cases) {
    // Registers the same pattern again in each round, so the loop relies on the newest answer
    // replacing the one before.
    world.service.on("GET", ".*", FakeAnswer::json(answer));
    EXPECT_EQ(run(scan), expected) << answer.dump();
  }
}

TEST_F(YQBooksApiTest, BookshelfPagesKeepTheirCursorsWhenTheBooksDoNotMap) {
  auto page = [](Api& api, Report s) {
    api.getUserBooksOfBookshelfWithIndex(
        "3", [s](auto list, auto next, auto total) { s(joined(books(list), next, total)); });
  };
  // An answer that is a dictionary keeps its own cursors even if its books are unusable: next_page
  // 4 and total_pages 9 give "[]|4|9", and a missing total shows as "(null)". An answer that is a
  // plain list has no cursors to read, so the starting values 1 and 1 remain.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"items", {{{"goods_name", 1}}}}, {"next_page", 4}, {"total_pages", 9}}, "[]|4|9"},
      {{{"items", "none"}, {"next_page", -1}, {"total_pages", 9}}, "[]|-1|9"},
      {{{"next_page", 4}}, "[]|4|(null)"},
      {json::array({1}), "[]|1|1"},
  };
  for (const auto& [answer, expected] : cases) {
    world.service.on("GET", ".*", FakeAnswer::json(answer));
    EXPECT_EQ(run(page), expected) << answer.dump();
  }
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/user/bookshelf?page=3");

  // The search starts at page "0" and never hands over nothing.
  auto search = [](Api& api, Report s) {
    api.getBooksOfBookshelfWithIndex(std::nullopt, "cat", [s](auto list, auto next) {
      s(joined(many(list, &Book::goods_id), next));
    });
  };
  world.service.on("GET", ".*", FakeAnswer::json({{"items", {{{"goods_name", 1}}}}}));
  EXPECT_EQ(run(search), "[]|(null)");
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/user/bookshelf/search?page=0&q=cat");
  // With the service stopped the call fails without any answer. The cursor is then the initial
  // "0", whereas the 200 without next_page above gave "(null)".
  world.service.stop();
  EXPECT_EQ(run(search), "[]|0");
}

TEST_F(YQBooksApiTest, SingleBooksAndTheKeywordSearch) {
  auto recommended = [](Api& api, Report s) {
    api.getUserRecommendBooksOfBookshelf([s](auto book) { s(one(book, &Book::goods_id)); });
  };
  // Three ways for the service to say there is no book: a null value, a missing key and an answer
  // that is no dictionary. None of them may write to the log.
  for (const json& answer : {json{{"recommendation", nullptr}}, json::object(), json::array()}) {
    world.service.on("GET", ".*", FakeAnswer::json(answer));
    log.clear();
    EXPECT_EQ(run(recommended), "nil") << answer.dump();
    EXPECT_TRUE(log.empty()) << log.front();  // no book is not a mapping error
  }
  world.service.on("GET", ".*", FakeAnswer::json({{"recommendation", {{"goods_name", 1}}}}));
  EXPECT_EQ(run(recommended), "nil");
  // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
  // Unlike the cases above, a recommendation that is present but does not map has to be logged
  // under the name of its operation.
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("getUserRecommendBooksOfBookshelf:"), std::string::npos);

  auto detail = [](Api& api, Report s) {
    api.getDetailOfBook("978", [s](auto book) { s(one(book, &Book::isbn_id)); });
  };
  // The detail call wants a dictionary; a list holding one good book still gives no book.
  world.service.on("GET", ".*", FakeAnswer::json(json::array({{{"isbn_id", "1"}}})));
  EXPECT_EQ(run(detail), "nil");

  auto keyword = [](Api& api, Report s) {
    api.getBooksWithKeyword("小 猫&q=x", [s](json answer) { s(text(answer)); });
  };
  // The keyword search is the opposite case: it wants a bare list, so a dictionary with "items"
  // ends as null.
  world.service.on("GET", ".*", FakeAnswer::json({{"items", json::array()}}));
  EXPECT_EQ(run(keyword), "null");
  // The space becomes %20, the ampersand %26 and the equals sign %3D, so "&q=x" stays part of the
  // keyword and cannot add a second q to the query.
  EXPECT_EQ(world.service.lastRequest()->target,
            "/syw/v2/search/books?source=syw-ios&q=%E5%B0%8F%20%E7%8C%AB%26q%3Dx");
  EXPECT_FALSE(world.service.lastRequest()->header("Authorization"));
}

// For this operation neither a book that fails to map nor a stopped service may leave a log line.
// Its table row says the same with an empty log pattern, unlike the other rows.
TEST_F(YQBooksApiTest, GoodsBooksKeepQuiet) {
  auto goods = [](Api& api, Report s) {
    api.getBooksWithGoodsId("5", [s](auto list) { s(books(list)); });
  };
  world.service.on("GET", ".*", FakeAnswer::json({{"items", {{{"goods_name", 1}}}}}));
  EXPECT_EQ(run(goods), "nil");
  world.service.stop();
  EXPECT_EQ(run(goods), "nil");
  EXPECT_TRUE(log.empty()) << log.front();
}

}  // namespace yq_books_api_test
