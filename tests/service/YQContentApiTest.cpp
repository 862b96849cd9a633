/*
 * Runs the operations of YQContentApi against a fake service and checks both what was sent and
 * what the callback received. A test sets the answers in world.service, makes a call, waits with
 * servicetest::waitFor until the callback has run, and then reads the locals it filled. The
 * callbacks take different models, so small adapters turn their values into JSON for a Report
 * sink, which lets one table runner compare them all. Tests of the overlays first need the key
 * window from showWindow, which lives in the shared Application and is cleared again in TearDown.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQContentApi.h"

namespace yq_content_api_test {

using namespace apitables;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// Fixture that adds a window, a publishing round trip and a detail round trip to ApiTableTest.
// publish makes its own API object, while detail borrows the caller's, so that one object can
// serve a series of calls.
class YQContentApiTest : public ApiTableTest {
 protected:
  // A key window, for the overlays.
  std::shared_ptr<platform::Window> showWindow() {
    // The Application is shared by the whole process, so it is reset before the new window becomes
    // key; a window left from earlier use could otherwise still be registered. Callers keep the
    // returned pointer, since hudFor looks an overlay up by its window.
    platform::Application::shared().resetForTesting();
    auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    return window;
  }
  // Also runs after a failed ASSERT has left the test body early, so a window shown by one test
  // does not reach the next. The derived state goes first, then the base fixture.
  void TearDown() override {
    platform::Application::shared().resetForTesting();
    ApiTableTest::TearDown();
  }

  // What publishing `record` sends: the body, or nothing when no request went out (the
  // callback then must have been called with nothing).
  std::optional<json> publish(const std::shared_ptr<YQContentDetailModel>& record,
                              std::optional<std::string> isbnId = std::nullopt,
                              std::optional<YQContentApi::JsonList> imageIds = std::nullopt) {
    // The pattern takes a POST to any path, because this helper is about the body; the path is
    // checked in the "publish" row of RecordAndChangeOperations. The id "c2" is what a successful
    // round trip must hand back.
    world.service.on("POST", ".*", FakeAnswer::json({{"content_id", "c2"}}));
    // Tests call this helper in a loop on one service, so a request is detected by a change in the
    // count, not by its absolute value. If one was sent before, the count is 1 here and 2 after
    // another send.
    const std::size_t before = world.service.requestCount();
    bool called = false;
    std::shared_ptr<YQContentDetailModel> published;
    // Stays in scope until the wait below is over. Releasing the API object earlier would cancel
    // its latest call, as ReleasingTheApiCancelsOnlyTheLatestCall shows.
    YQContentApi api;
    api.addConent(record, isbnId, imageIds, [&](std::shared_ptr<YQContentDetailModel> model) {
      called = true;
      published = std::move(model);
    });
    // EXPECT rather than ASSERT: the fatal form returns without a value and so does not compile in
    // a function that returns an optional.
    EXPECT_TRUE(servicetest::waitFor([&] { return called; }));
    // An unchanged count means the record was refused before sending. The callback must still have
    // run, with a null record.
    if (world.service.requestCount() == before) {
      EXPECT_FALSE(published);
      return std::nullopt;
    }
    // The null check comes first, so a missing record fails the expectation instead of being
    // dereferenced.
    EXPECT_TRUE(published && published->content_id == "c2");
    // lastRequest is dereferenced without a check; this is reached just when the count has
    // changed, so a request exists.
    return world.service.lastRequest()->json();
  }

  // An empty result means that the callback did not run in time. That differs from an answer
  // without a record, which comes back as an object with a null "record"; callers therefore assert
  // on the optional before reading it.
  std::optional<json> detail(YQContentApi& api, const std::string& id = "c1") {
    std::optional<json> got;
    api.getDetailWithId(id, detailSink([&got](json value) { got = value; }));
    if (!servicetest::waitFor([&] { return got.has_value(); })) return std::nullopt;
    return got;
  }

 public:
  // The detail's two values as {"record": content id or null, "code": code or null}.
  static std::function<void(std::shared_ptr<YQContentDetailModel>, std::optional<std::string>)>
  detailSink(Report sink) {
    // The sink is captured by value because the callback runs after detailSink has returned. A
    // null record is tested before its content_id is read. Being static, the function can be
    // called from the table lambdas that capture nothing. Example: a found detail gives {"record":
    // "c1", "code": null}, a missing one {"record": null, "code": "NotFound"}.
    return [sink](std::shared_ptr<YQContentDetailModel> record, std::optional<std::string> code) {
      sink({{"record", record ? field(record->content_id) : json()}, {"code", field(code)}});
    };
  }
};

// Sets just the type and the two flags. That is enough for a text record ("5") to be sent; the
// video, audio, picture and article tests add what their type requires, and the refusal test takes
// fields away again.
std::shared_ptr<YQContentDetailModel> record(const std::string& type) {
  auto model = std::make_shared<YQContentDetailModel>();
  model->content_type = type;
  model->is_open = "1";
  model->is_html = "0";
  return model;
}

// Passes the list on without mapping its entries, so an expected value can mix objects, numbers
// and strings. An empty list is reported as [], not null.
std::function<void(YQContentApi::JsonList)> entries(Report sink) {
  return [sink](YQContentApi::JsonList list) { sink(json(list)); };
}

// T is deduced from the member pointer, so the same helper serves lists of different models. With
// &YQChannelModel::channel_id, two channels are reported as ["h1", "h2"].
template <class T>
std::function<void(YQApiReplies::List<T>)> list(Report sink, std::optional<std::string> T::*id) {
  return [sink, id](YQApiReplies::List<T> items) { sink(listOf(items, id)); };
}

// The extra brace level matters: it makes "items" a list of objects, where one level fewer would
// turn the name and value pairs into a single object. "next" is a number here and a string in
// kArticles, so both forms of the cursor are covered.
const json kContents = {{"items", {{{"content_id", "c1"}}, {{"content_id", "c2"}}}}, {"next", 20}};
const json kArticles = {{"items", {{{"content_id", "a1"}, {"praise", 3}}}}, {"next", "-1"}};
// What a paged operation hands over when it has no usable page: no items and the cursor "0", as
// text. It is a real page value, not null.
const json kEmptyPage = {{"items", json::array()}, {"next", "0"}};
// A detail call that yields neither a record nor a code. The key "code" is present and null, which
// differs from the text "(null)" expected in some cases of DetailHandsOverTheServiceCode.
const json kNoDetail = {{"record", nullptr}, {"code", nullptr}};
// The two prefixes differ just in the side of the comma on which the space stands. The operations
// log one form or the other, so swapping the constants in a row changes the text it expects.
const std::string kLog = "request error:*, at:";
const std::string kSpacedLog = "request error:* ,at:";

}  // namespace

// A row gives the call, the expected method, path and body, an answer with the value it must
// produce, then a failing answer with the fallback values and the log text. In these rows both
// fallbacks are kEmptyPage, so callers of a paged operation get a page even on failure.
TEST_F(YQContentApiTest, PagedOperations) {
  using A = YQContentApi;
  // The cursor is handed over as text whatever its JSON type: the number 20 in kContents becomes
  // "20", and the string "-1" in kArticles stays "-1".
  const json contentsPage = {{"items", {"c1", "c2"}}, {"next", "20"}};
  const json articlesPage = {{"items", {"a1"}}, {"next", "-1"}};
  runTable<A>(
      {
          {"columnist contents",
           [](A& api, Report s) {
             // An absent index starts at the beginning: the expected query is offset=0, not a
             // query without an offset.
             api.getColumnistContentsWithIndex(std::nullopt, page(s, &YQContentModel::content_id));
           },
           "GET", "/syw/v2/column/contents?offset=0", true, nullptr, FakeAnswer::json(kContents),
           contentsPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getColumnistContentsWithIndex:done:"},
          {"reading circle",
           [](A& api, Report s) {
             // A given index goes into the query as it is, so "20" becomes offset=20.
             api.getReaderClubContentsWithIndex("20", page(s, &YQContentModel::content_id));
           },
           "GET", "/syw/v2/circle/contents?offset=20", true, nullptr, FakeAnswer::json(kContents),
           contentsPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getReaderClubContentsWithIndex:done:"},
          {"recommended articles of a book",
           [](A& api, Report s) {
             // The two ids end up in different places: the book "g1" in the path, the content "c1"
             // in the query ahead of the offset.
             api.getArticlesWithBookId("g1", "c1", std::nullopt,
                                       page(s, &YQContentModel::content_id));
           },
           "GET", "/syw/v2/goods/g1/contents/recommended?content_id=c1&offset=0", false, nullptr,
           FakeAnswer::json(kContents), contentsPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getArticlesWithBookId:contentId:index:done:"},
          {"columnists",
           [](A& api, Report s) {
             // The numeric cursor 1 comes back as "1". The expected log text of this row is
             // shorter than that of the others and names no operation.
             api.getAuthorsWithIndex(std::nullopt, page(s, &YQAuthorModel::user_id));
           },
           "GET", "/syw/v2/users/columnists?offset=0", true, nullptr,
           FakeAnswer::json(
               {{"items", {{{"user_id", "u1"}, {"follow_count", "12"}}}}, {"next", 1}}),
           json{{"items", {"u1"}}, {"next", "1"}}, notFoundAnswer(), kEmptyPage, kEmptyPage,
           "request error:*"},
          {"own records",
           [](A& api, Report s) {
             api.getCurrentUserArticlesWithIndex(std::nullopt,
                                                 page(s, &YQUserArticleModel::content_id));
           },
           "GET", "/syw/v2/user/contents?offset=0", true, nullptr, FakeAnswer::json(kArticles),
           articlesPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getCurrentUserArticlesWithIndex:done:"},
          {"own child's records",
           [](A& api, Report s) {
             // The child is part of the path here, so it is required, while the index may be
             // absent and then counts as 0.
             api.getCurrentUserArticlesWithBabyId("b1", std::nullopt,
                                                  page(s, &YQUserArticleModel::content_id));
           },
           "GET", "/syw/v2/user/babies/b1/contents?offset=0", true, nullptr,
           FakeAnswer::json(kArticles), articlesPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getCurrentUserArticlesWithBabyId:index:done:"},
          {"another user's records",
           [](A& api, Report s) {
             // The form with three arguments: the second one is the index, and the records of the
             // user are asked for.
             api.getArticlesWithUserId("u1", "20", page(s, &YQUserArticleModel::content_id));
           },
           "GET", "/syw/v2/users/u1/contents?offset=20", true, nullptr, FakeAnswer::json(kArticles),
           articlesPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getArticlesWithUserId:index:done:"},
          {"another user's child's records",
           [](A& api, Report s) {
             // The form with four arguments: here the second one is the child and the index moves
             // to third place. A string in second position therefore means something else than in
             // the row above.
             api.getArticlesWithUserId("u1", "b1", std::nullopt,
                                       page(s, &YQUserArticleModel::content_id));
           },
           "GET", "/syw/v2/users/u1/babies/b1/contents?offset=0", true, nullptr,
           FakeAnswer::json(kArticles), articlesPage, notFoundAnswer(), kEmptyPage, kEmptyPage,
           kLog + "getArticlesWithUserId:babyId:index:done:"},
      },
      500);
}

// The operations that report a flag take their success from the status, not from a body: an empty
// 204, an empty 200 and a 200 with {} all give true, and the failing answers give false.
// Operations that hand over a record fall back to null.
TEST_F(YQContentApiTest, RecordAndChangeOperations) {
  using A = YQContentApi;
  // In the detail row the two fallbacks differ: the not-found answer passes on its code
  // "NotFound", the other gives kNoDetail. The answer's numeric isbn_id does not keep the record
  // from mapping, whereas a numeric content_id does, as DetailHandsOverTheServiceCode shows.
  runTable<A>(
      {
          {"detail", [](A& api, Report s) { api.getDetailWithId("c1", detailSink(s)); }, "GET",
           "/syw/v2/contents/c1", true, nullptr,
           FakeAnswer::json({{"content_id", "c1"}, {"isbn_id", 97871}, {"content", "<p>"}}),
           json{{"record", "c1"}, {"code", nullptr}}, notFoundAnswer(),
           json{{"record", nullptr}, {"code", "NotFound"}}, kNoDetail,
           kLog + "getDetailWithId:done:"},
          {"homepage",
           [](A& api, Report s) {
             // The service nests the user under "userInfo", with friend_status beside it, yet the
             // id is read from the model itself. The operation has to lift the nested fields, or
             // this row would report null instead of "u1".
             api.getUserHomePageWithId("u1", idOf(s, &YQUserHomePageModel::user_id));
           },
           "GET", "/syw/v2/users/u1/profile/userinfo", true, nullptr,
           FakeAnswer::json({{"userInfo", {{"user_id", "u1"}}}, {"friend_status", 1}}), "u1",
           notFoundAnswer(), nullptr, nullptr, kLog + "getUserHomePageWithId:done:"},
          {"publish",
           [](A& api, Report s) {
             // The text record has no child, book or pictures, and the expected body has no keys
             // for them; absent values are left out instead of being sent as null. The Chinese
             // text must arrive unchanged.
             auto text = record("5");
             text->content = "今天读了一本书";
             api.addConent(text, std::nullopt, std::nullopt,
                           idOf(s, &YQContentDetailModel::content_id));
           },
           "POST", "/syw/v2/contents", true,
           json{{"content_type", "5"},
                {"is_open", "1"},
                {"is_html", "0"},
                {"content", "今天读了一本书"}},
           FakeAnswer::json({{"content_id", "c2"}}), "c2", notFoundAnswer(), nullptr, nullptr,
           kLog + "addConent:isbnId:imageIds:done:"},
          {"visibility", [](A& api, Report s) { api.updateVisibleWithId("c1", "0", flag(s)); },
           "PUT", "/syw/v2/contents/c1", true, json{{"is_open", "0"}}, FakeAnswer::empty(204), true,
           notFoundAnswer(), false, false, kLog + "updateVisibleWithId:open:done:"},
          {"delete", [](A& api, Report s) { api.deleteWithId("c1", flag(s)); }, "DELETE",
           "/syw/v2/contents/c1", true, nullptr, FakeAnswer::empty(200), true, notFoundAnswer(),
           false, false, kLog + "deleteWithId:done:"},
          {"like", [](A& api, Report s) { api.likeContentWithId("c1", flag(s)); }, "PUT",
           "/syw/v2/contents/c1/praises", true, nullptr, FakeAnswer::json(json::object()), true,
           notFoundAnswer(), false, false, kLog + "likeContentWithId:done:"},
          {"unlike", [](A& api, Report s) { api.unlikeContentWithId("c1", flag(s)); }, "DELETE",
           "/syw/v2/contents/c1/praises", true, nullptr, FakeAnswer::empty(204), true,
           notFoundAnswer(), false, false, kLog + "unlikeContentWithId:done:"},
      },
      500);
}

// The operations that give lists fall back to an empty list, so their callers need no null check.
// The book profile is the exception: it hands over a raw object and falls back to null.
TEST_F(YQContentApiTest, ChannelAndBookOperations) {
  using A = YQContentApi;
  // An object, a number and a string in one list: they must come through in order and unfiltered,
  // which shows that these operations do not map their entries to a model.
  const json entriesAnswer = json::array({{{"content_id", "c1"}}, 2, "三"});
  const json channels = {{"items", {{{"channel_id", "h1"}}, {{"channel_id", "h2"}}}}};
  const json noEntries = json::array();
  // The keyword row checks the escaping of the query. The character 猫 becomes its three UTF-8
  // bytes %E7%8C%AB, the space %20, & %26 and = %3D; an unescaped & would end the value and begin
  // another parameter.
  runTable<A>(
      {
          {"latest contents",
           [](A& api, Report s) {
             api.getLatestContentWithChannelId("ch1", std::nullopt, entries(s));
           },
           "GET", "/syw/v2/contents/ch1/latest", false, nullptr, FakeAnswer::json(entriesAnswer),
           entriesAnswer, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getLatestContentWithChannelId:userId:done:"},
          {"latest contents of a user",
           [](A& api, Report s) { api.getLatestContentWithChannelId("ch1", "u1", entries(s)); },
           "GET", "/syw/v2/contents/ch1/latest", true, nullptr, FakeAnswer::json(entriesAnswer),
           entriesAnswer, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getLatestContentWithChannelId:userId:done:"},
          {"past contents",
           [](A& api, Report s) {
             // The date is a number that is written into the query: 1500000000 must appear without
             // a decimal point or exponent, while 1.5 in the next row keeps its fraction. Without
             // a user the user_id parameter is left out.
             api.getPastContentWithChannelId("ch1", std::nullopt, 1500000000, entries(s));
           },
           "GET", "/syw/v2/contents/ch1/past?origin_push_date=1500000000", false, nullptr,
           FakeAnswer::json(entriesAnswer), entriesAnswer, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getPastContentWithChannelId:userId:originPushDate:done:"},
          {"past contents of a user",
           [](A& api, Report s) { api.getPastContentWithChannelId("ch1", "u1", 1.5, entries(s)); },
           "GET", "/syw/v2/contents/ch1/past?origin_push_date=1.5&user_id=u1", false, nullptr,
           FakeAnswer::json(entriesAnswer), entriesAnswer, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getPastContentWithChannelId:userId:originPushDate:done:"},
          {"channels",
           [](A& api, Report s) {
             // User and child are both optional, and this row and the next three cover the four
             // combinations. A parameter appears just when its value is given; source is sent in
             // each of them.
             api.getChannelsWithUserId(std::nullopt, std::nullopt,
                                       list(s, &YQChannelModel::channel_id));
           },
           "GET", "/syw/v2/channels?source=syw-ios", true, nullptr, FakeAnswer::json(channels),
           json{"h1", "h2"}, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getChannelsWithUserId:babyId:done:"},
          {"channels of a user",
           [](A& api, Report s) {
             api.getChannelsWithUserId("u1", std::nullopt, list(s, &YQChannelModel::channel_id));
           },
           "GET", "/syw/v2/channels?source=syw-ios&user_id=u1", true, nullptr,
           FakeAnswer::json(channels), json{"h1", "h2"}, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getChannelsWithUserId:babyId:done:"},
          {"channels of a child",
           [](A& api, Report s) {
             api.getChannelsWithUserId(std::nullopt, "b1", list(s, &YQChannelModel::channel_id));
           },
           "GET", "/syw/v2/channels?source=syw-ios&baby_id=b1", true, nullptr,
           FakeAnswer::json(channels), json{"h1", "h2"}, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getChannelsWithUserId:babyId:done:"},
          {"channels of a user's child",
           [](A& api, Report s) {
             // With both ids the order is fixed: source, user_id, baby_id. The path is compared as
             // text, so a change of order shows up here.
             api.getChannelsWithUserId("u1", "b1", list(s, &YQChannelModel::channel_id));
           },
           "GET", "/syw/v2/channels?source=syw-ios&user_id=u1&baby_id=b1", true, nullptr,
           FakeAnswer::json(channels), json{"h1", "h2"}, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getChannelsWithUserId:babyId:done:"},
          {"book names",
           [](A& api, Report s) { api.getBooknamesWithKeyword("猫 a&b=c", entries(s)); }, "GET",
           "/syw/v2/search/books?source=syw-ios&q=%E7%8C%AB%20a%26b%3Dc", false, nullptr,
           FakeAnswer::json(entriesAnswer), entriesAnswer, notFoundAnswer(), noEntries, noEntries,
           kSpacedLog + "getBooknamesWithKeyword:done:"},
          {"book profile", [](A& api, Report s) { api.getBookProfileWithGoodsId("g1", raw(s)); },
           "GET", "/syw/v2/bookprofiles?source=syw-ios&goods_id=g1", true, nullptr,
           FakeAnswer::json({{"goods_id", "g1"}}), json{{"goods_id", "g1"}}, notFoundAnswer(),
           nullptr, nullptr, kLog + "getBookProfileWithGoodsId:done:"},
          {"book comments",
           [](A& api, Report s) {
             // The content of a comment is what gets reported. The name and the numeric rank are
             // in the answer to show that an entry carrying them still maps.
             api.getBookCommentsWithGoodsId("g1", 2, list(s, &YQBookCommentModel::content));
           },
           "GET", "/syw/v2/bookcomments?goods_id=g1", true, nullptr,
           FakeAnswer::json(
               {{"items", {{{"content", "好书"}, {"user_name", "A"}, {"comment_rank", 5}}}}}),
           json{"好书"}, notFoundAnswer(), noEntries, noEntries,
           "request error:* , at:getBookCommentsWithGoodsId:page:done:"},
      },
      500);
}

// Each row leaves out one required argument and fills in the other required ones, so the gap is
// the sole reason for not sending. Arguments that may be absent, such as an index or the ids of
// getChannelsWithUserId, are not listed; the tables above show that they still lead to a request.
TEST_F(YQContentApiTest, MissingArgumentsSendNothing) {
  using A = YQContentApi;
  // The helper is called by its qualified name because the local variable hides it: inside its own
  // initializer a plain page would mean the lambda being declared, which does not compile. The
  // next line needs the same for its call.
  auto page = [](Report s) { return apitables::page(s, &YQContentModel::content_id); };
  auto articles = [](Report s) { return apitables::page(s, &YQUserArticleModel::content_id); };
  expectNothingSent<A>({
      {"columnists' contents without callback",
       [](A& api, Report) { api.getColumnistContentsWithIndex("0", nullptr); }},
      {"circle without callback",
       [](A& api, Report) { api.getReaderClubContentsWithIndex("0", nullptr); }},
      {"detail without id",
       [](A& api, Report s) { api.getDetailWithId(std::nullopt, detailSink(s)); }},
      {"book articles without book",
       [page](A& api, Report s) { api.getArticlesWithBookId(std::nullopt, "c1", "0", page(s)); }},
      {"book articles without content",
       [page](A& api, Report s) { api.getArticlesWithBookId("g1", std::nullopt, "0", page(s)); }},
      {"visibility without value",
       [](A& api, Report s) { api.updateVisibleWithId("c1", std::nullopt, flag(s)); }},
      {"visibility without id",
       [](A& api, Report s) { api.updateVisibleWithId(std::nullopt, "1", flag(s)); }},
      {"images without images",
       [](A& api, Report s) { api.uploadContentImages(std::nullopt, entries(s)); }},
      {"cover without image",
       [](A& api, Report s) {
         // The value is dropped and null is reported in any case, so this row tells that the
         // callback ran but not what it was given.
         api.uploadVideoCover(nullptr, [s](std::optional<std::string>) { s(nullptr); });
       }},
      {"publish without record",
       [](A& api, Report s) {
         // The book id is given on purpose: it does not make up for a missing record.
         api.addConent(nullptr, "1", std::nullopt, idOf(s, &YQContentDetailModel::content_id));
       }},
      {"publish without callback",
       [](A& api, Report) { api.addConent(record("5"), std::nullopt, std::nullopt, nullptr); }},
      {"delete without id", [](A& api, Report s) { api.deleteWithId(std::nullopt, flag(s)); }},
      {"columnists without callback",
       [](A& api, Report) { api.getAuthorsWithIndex("0", nullptr); }},
      {"latest without channel",
       [](A& api, Report s) { api.getLatestContentWithChannelId(std::nullopt, "u1", entries(s)); }},
      {"past without channel",
       [](A& api, Report s) {
         api.getPastContentWithChannelId(std::nullopt, "u1", 1, entries(s));
       }},
      {"channels without callback",
       [](A& api, Report) { api.getChannelsWithUserId("u1", "b1", nullptr); }},
      {"book names without keyword",
       [](A& api, Report s) { api.getBooknamesWithKeyword(std::nullopt, entries(s)); }},
      {"book profile without goods",
       [](A& api, Report s) { api.getBookProfileWithGoodsId(std::nullopt, raw(s)); }},
      {"book comments without goods",
       [](A& api, Report s) {
         api.getBookCommentsWithGoodsId(std::nullopt, 1, list(s, &YQBookCommentModel::content));
       }},
      {"like without id", [](A& api, Report s) { api.likeContentWithId(std::nullopt, flag(s)); }},
      {"unlike without id",
       [](A& api, Report s) { api.unlikeContentWithId(std::nullopt, flag(s)); }},
      {"own records without callback",
       [](A& api, Report) { api.getCurrentUserArticlesWithIndex("0", nullptr); }},
      {"own child's records without child",
       [articles](A& api, Report s) {
         api.getCurrentUserArticlesWithBabyId(std::nullopt, "0", articles(s));
       }},
      {"user's records without user",
       [articles](A& api, Report s) { api.getArticlesWithUserId(std::nullopt, "0", articles(s)); }},
      {"user's child's records without child",
       [articles](A& api, Report s) {
         // An absent child in the form with four arguments stops the call. It does not fall back
         // to the records of the user, which the form with three arguments would fetch.
         api.getArticlesWithUserId("u1", std::nullopt, "0", articles(s));
       }},
      {"homepage without user",
       [](A& api, Report s) {
         api.getUserHomePageWithId(std::nullopt, idOf(s, &YQUserHomePageModel::user_id));
       }},
  });
}

// The callback's code tells callers why there is no record. A refusal passes on the service's
// code, such as "UserNotBuy"; an answer without one gives the text "(null)", and so does a 200
// that is a list. A rejected token gives no code at all, so callers cannot tell it from a detail
// that does not map.
TEST_F(YQContentApiTest, DetailHandsOverTheServiceCode) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    json expected;
  };
  const std::vector<Case> cases = {
      {"not bought",
       FakeAnswer::json({{"code", "UserNotBuy"}, {"message", "请先购买"}}, 403),
       {{"record", nullptr}, {"code", "UserNotBuy"}}},
      {"another status without code",
       FakeAnswer::json({{"message", "?"}}, 400),
       {{"record", nullptr}, {"code", "(null)"}}},
      {"a 200 list", FakeAnswer::json(json::array()), {{"record", nullptr}, {"code", "(null)"}}},
      // A detail that does not map is no record, and no code either.
      {"a 200 that does not map", FakeAnswer::json({{"content_id", 5}}), kNoDetail},
      {"a rejected token", FakeAnswer::json({{"code", "InvalidToken"}}, 401), kNoDetail},
  };
  YQContentApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the answer of the previous case for the same pattern, so the API object can be kept
    // while the service changes its reply.
    world.service.on("GET", ".*", c.answer);
    auto got = detail(api);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

// The overlay is off until setShowProgressView(true), and even then it belongs to the detail call
// alone, compared here with a like.
TEST_F(YQContentApiTest, DetailShowsTheOverlayOnlyWhenAllowed) {
  auto window = showWindow();
  // The delay keeps the call in flight while the overlay is looked for.
  world.service.on("GET", ".*", FakeAnswer::json({{"content_id", "c1"}}).after(0.2));
  YQContentApi api;
  std::optional<json> got;
  api.getDetailWithId("c1", detailSink([&got](json value) { got = value; }));
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));
  ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));

  api.setShowProgressView(true);
  // Without this the second wait would end at once on the value of the first call, and the check
  // that the overlay has gone would run too early.
  got.reset();
  api.getDetailWithId("c1", detailSink([&got](json value) { got = value; }));
  // The overlay must exist as soon as the call returns, before any waiting. By the time the
  // callback has been seen it must be gone again.
  EXPECT_TRUE(api.loadingHUD());
  ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));
  EXPECT_FALSE(api.loadingHUD());

  // The other operations never show it.
  bool liked = false;
  // The flag is ignored: no answer for a PUT is set in this test, and what counts is that the
  // callback ran. The wait below keeps the captured local alive until then.
  api.likeContentWithId("c1", [&liked](bool) { liked = true; });
  EXPECT_FALSE(api.loadingHUD());
  ASSERT_TRUE(servicetest::waitFor([&] { return liked; }));
}

// Feeds one answer to two operations that read the cursor by different rules. For {"next": "20"}
// without items, the feed gives up the whole page and reports "0", while the columnists report no
// items but keep "20".
TEST_F(YQContentApiTest, PagesOfOtherShapes) {
  // The feeds need "items" to be a list; the columnists take the cursor from any dictionary.
  struct Case {
    const char* name;
    json answer;
    json feed;
    json columnists;
  };
  // Entries that do not map are dropped without spoiling the page: a numeric content_id or user_id
  // gives no items, yet the cursor "20" survives. A missing "next" becomes the text "(null)", not
  // "0". An answer that is a list has no cursor for either operation, so both give kEmptyPage.
  const std::vector<Case> cases = {
      {"no items", {{"next", "20"}}, kEmptyPage, {{"items", json::array()}, {"next", "20"}}},
      {"items that are no list",
       {{"items", "none"}, {"next", "20"}},
       kEmptyPage,
       {{"items", json::array()}, {"next", "20"}}},
      {"items that do not map",
       {{"items", {{{"content_id", 1}, {"user_id", 1}}}}, {"next", "20"}},
       {{"items", json::array()}, {"next", "20"}},
       {{"items", json::array()}, {"next", "20"}}},
      {"no next",
       {{"items", json::array()}},
       {{"items", json::array()}, {"next", "(null)"}},
       {{"items", json::array()}, {"next", "(null)"}}},
      {"a list", json::array(), kEmptyPage, kEmptyPage},
  };
  YQContentApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.on("GET", ".*", FakeAnswer::json(c.answer));
    std::optional<json> feed, columnists;
    // The index "40" occurs in none of the expected pages, so a cursor echoed from the request
    // would be noticed. Both calls run on the same API object at once, and starting the second
    // must not cost the first its result.
    api.getReaderClubContentsWithIndex(
        "40", page([&feed](json v) { feed = v; }, &YQContentModel::content_id));
    api.getAuthorsWithIndex(
        "40", page([&columnists](json v) { columnists = v; }, &YQAuthorModel::user_id));
    ASSERT_TRUE(servicetest::waitFor([&] { return feed && columnists; }));
    EXPECT_EQ(*feed, c.feed);
    EXPECT_EQ(*columnists, c.columnists);
  }
}

// The body is compared as a whole, so a key too many fails as surely as a missing one. Fields
// marked "not sent" hold values that must not show up in it.
TEST_F(YQContentApiTest, PublishingBodyFollowsTheRecordType) {
  auto text = record("5");
  text->baby_id = "  ";
  text->title = "not sent";
  text->user_id = "not sent";

  auto withChild = record("5");
  withChild->content = "读书";
  // The trailing space stays in the expected body. A value of nothing but blanks, like the child
  // above, is left out, but one with content is sent untrimmed.
  withChild->baby_id = "b7 ";

  // durationFormat travels as video_duration here and as audio_duration for the sound record
  // below. The empty cover must be left out of the body, not sent as "".
  auto video = record("2");
  video->video_url = "video/diary/201701/1.mp4";
  video->cover = "";
  video->video_height = "720";
  video->video_width = "1280";
  video->durationFormat = "01:02";
  video->resource_path = "not sent";

  // A real copy is needed: the records are held by shared pointers, so assigning the pointer would
  // put the cover on the first video too. It is taken after the other fields are set, so that it
  // carries them along.
  auto videoWithCover = video->copy();
  videoWithCover->cover = "covers/1.png";

  auto audio = record("3");
  audio->radio_url = "audio/diary/201701/1.mp3";
  audio->durationFormat = "00:31";

  // "content" is expected as "" although record() does not set it: unlike the child or the book, a
  // missing text is sent as an empty string.
  const json base = {{"content_type", "5"}, {"is_open", "1"}, {"is_html", "0"}, {"content", ""}};
  json childBody = base;
  childBody["content"] = "读书";
  childBody["baby_id"] = "b7 ";
  childBody["isbn_id"] = "97871";
  const json videoBody = {{"content_type", "2"},
                          {"is_open", "1"},
                          {"is_html", "0"},
                          {"content", ""},
                          {"video_url", video->video_url.value()},
                          {"video_height", "720"},
                          {"video_width", "1280"},
                          {"video_duration", "01:02"}};
  json videoCoverBody = videoBody;
  videoCoverBody["cover"] = "covers/1.png";
  const json audioBody = {{"content_type", "3"},
                          {"is_open", "1"},
                          {"is_html", "0"},
                          {"content", ""},
                          {"radio_url", audio->radio_url.value()},
                          {"audio_duration", "00:31"}};
  // The image ids keep their JSON types, the number 7 and the string "8", just as an upload may
  // have handed them over.
  const json picturesBody = {{"content_type", "1"},
                             {"is_open", "1"},
                             {"is_html", "0"},
                             {"content", ""},
                             {"image_ids", {7, "8"}}};
  json articleBody = picturesBody;
  articleBody["content_type"] = "4";

  struct Case {
    const char* name;
    std::shared_ptr<YQContentDetailModel> model;
    std::optional<std::string> isbnId;
    std::optional<YQContentApi::JsonList> imageIds;
    json body;
  };
  const YQContentApi::JsonList ids = {7, "8"};
  // The first case passes a blank book id as well as a blank child; both are dropped and the plain
  // body remains. Pictures and articles share one body apart from the type.
  const std::vector<Case> cases = {
      {"a text record with a blank child and book", text, " ", std::nullopt, base},
      {"a text record of a child and a book", withChild, "97871", std::nullopt, childBody},
      {"a video with an empty cover", video, std::nullopt, std::nullopt, videoBody},
      {"a video with a cover", videoWithCover, std::nullopt, std::nullopt, videoCoverBody},
      {"an audio record", audio, std::nullopt, std::nullopt, audioBody},
      {"pictures", record("1"), std::nullopt, ids, picturesBody},
      {"an article", record("4"), std::nullopt, ids, articleBody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = publish(c.model, c.isbnId, c.imageIds);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, c.body);
  }
}

// Each record lacks one thing that its type requires. The refusal happens on the client: publish
// checks that the callback got a null record and that the request count stood still.
TEST_F(YQContentApiTest, AnIncompleteRecordIsRefusedWithoutSending) {
  auto noType = record("5");
  noType->content_type.reset();
  auto noOpen = record("5");
  noOpen->is_open.reset();
  // Height, width and duration are set so that the missing video_url is the one reason for the
  // refusal. The sound record below is the reverse: it has its file but no duration.
  auto videoWithoutFile = record("2");
  videoWithoutFile->video_height = "1";
  videoWithoutFile->video_width = "1";
  videoWithoutFile->durationFormat = "00:01";
  auto audioWithoutDuration = record("3");
  audioWithoutDuration->radio_url = "a.mp3";

  const std::vector<std::pair<const char*, std::shared_ptr<YQContentDetailModel>>> cases = {
      {"no type", noType},
      {"no visibility", noOpen},
      {"a video without its file", videoWithoutFile},
      {"an audio without its duration", audioWithoutDuration},
      {"pictures without image ids", record("1")},
  };
  for (const auto& [name, model] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(publish(model));
  }
  // publish compares counts around a single call; this checks the total over the whole loop.
  EXPECT_EQ(world.service.requestCount(), 0u);
}

TEST_F(YQContentApiTest, PublishedAnswersThatGiveNoRecord) {
  // The last answer carries a usable content_id but has status 400: the status decides, and the id
  // in a refused answer must not be taken for a published record.
  const std::vector<FakeAnswer> answers = {
      FakeAnswer::json(json::array()), FakeAnswer::json({{"content_id", 5}}),
      FakeAnswer::json({{"code", "ValidationError"}, {"content_id", "x"}}, 400)};
  YQContentApi api;
  for (const auto& answer : answers) {
    world.service.on("POST", ".*", answer);
    bool called = false;
    // Starts as a real object, so that a null at the end proves the callback handed over null and
    // did not merely leave the variable alone.
    std::shared_ptr<YQContentDetailModel> published = std::make_shared<YQContentDetailModel>();
    api.addConent(record("5"), std::nullopt, std::nullopt,
                  [&](std::shared_ptr<YQContentDetailModel> model) {
                    called = true;
                    published = std::move(model);
                  });
    ASSERT_TRUE(servicetest::waitFor([&] { return called; }));
    EXPECT_FALSE(published);
  }
}

// With all three hands given, every answer goes to exactly one of them by the outcome rule:
// the record, a refusal of it (with its message), a token to renew, or "not now / unknown".
TEST_F(YQContentApiTest, EveryPublishAnswerIsSortedByTheOutcomeRule) {
  // The expected outcome is one string, the name of the callback followed by its value, so a
  // single comparison checks both who was called and with what.
  struct Case {
    std::string name;
    FakeAnswer answer;
    std::string expected;
  };
  // Of the 4xx answers, 400 and 422 count as refusals, while 408 and 429 do not. A 401 means the
  // token just with the code "InvalidToken"; with a mere message it is unanswered. A 2xx counts as
  // done when it holds a record with a non-empty id, so {"content_id": ""} is unanswered.
  const std::vector<Case> cases = {
      {"the record", FakeAnswer::json({{"content_id", "c9"}}), "done c9"},
      {"a refusal", FakeAnswer::json({{"message", "不当"}}, 400), "refused 不当"},
      {"a refusal without words", FakeAnswer::json(json::object(), 422), "refused "},
      {"the token", FakeAnswer::json({{"code", "InvalidToken"}}, 401), "token"},
      {"401 otherwise", FakeAnswer::json({{"message", "x"}}, 401), "unanswered"},
      {"408", FakeAnswer::json({{"message", "x"}}, 408), "unanswered"},
      {"429", FakeAnswer::json({{"message", "x"}}, 429), "unanswered"},
      {"a redirection", FakeAnswer::json({{"message", "x"}}, 302), "unanswered"},
      // The address it led to refused, not the service: nothing of this record was read.
      {"a redirection to nowhere",
       FakeAnswer::json({{"message", "x"}}, 302).withHeader("Location", "/nowhere"), "unanswered"},
      {"a 5xx", FakeAnswer::json({{"message", "x"}}, 503), "unanswered"},
      {"a 2xx that is no record", FakeAnswer::json(json::array()), "unanswered"},
      {"a 2xx without an id", FakeAnswer::json({{"content_id", ""}}), "unanswered"},
      {"a page instead of JSON", FakeAnswer::text("<html/>", 200, "text/html"), "unanswered"},
      {"a status curl cannot read", FakeAnswer::json({{"content_id", "c9"}}, 1000), "unanswered"},
      {"a cut answer", FakeAnswer::droppedMidBody(R"({"content_id": "c9"})", 5), "unanswered"},
  };
  YQContentApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.on("POST", ".*", c.answer);
    std::vector<std::string> got;
    // The callbacks are given in the order record, token, unanswered, refusal. The last three
    // exist in this longer form of the call; the other tests use the short form, which reports
    // failure as a null record.
    api.addConent(
        record("5"), std::nullopt, std::nullopt,
        [&](std::shared_ptr<YQContentDetailModel> model) {
          // A null record would show as "done -" and one without an id as "done ", so neither can
          // pass for another outcome.
          got.push_back("done " + (model ? model->content_id.value_or("") : std::string("-")));
        },
        [&] { got.push_back("token"); }, [&] { got.push_back("unanswered"); },
        [&](std::optional<std::string> message) {
          // A missing message and an empty one both end as "refused " with its trailing space,
          // which is what the 422 case expects.
          got.push_back("refused " + message.value_or(""));
        });
    ASSERT_TRUE(servicetest::waitFor([&] { return !got.empty(); }));
    // The wait above ends at the first callback, so the main queue runs for another 0.2 seconds to
    // catch a second one. runUntil returning false means that none came.
    EXPECT_FALSE(platform::MainQueue::shared().runUntil([&] { return got.size() > 1; }, 0.2));
    EXPECT_EQ(got, std::vector<std::string>{c.expected});
  }
}

// Covers a good upload, an answer without "image_ids" and a server error; the last two give an
// empty list, not null.
TEST_F(YQContentApiTest, PicturesOfARecordGoUpAndGiveTheirIds) {
  auto window = showWindow();
  // The three answers are used up in order, one per upload, and must stay in step with the list of
  // expected values below.
  world.service.on(
      "POST", "/syw/v2/contents/images",
      std::vector<FakeAnswer>{FakeAnswer::json({{"image_ids", {7, "8"}}}).after(0.1),
                              FakeAnswer::json({{"ids", {7}}}), FakeAnswer::text("down", 500)});
  const std::vector<std::shared_ptr<YQPixelImage>> pictures = {YQPixelImage::filled(2, 2, 1, 2, 3),
                                                               YQPixelImage::filled(2, 2, 4, 5, 6)};
  const std::vector<json> expected = {json{7, "8"}, json::array(), json::array()};
  for (const auto& want : expected) {
    std::optional<json> got;
    {
      // The object is gone at the closing brace, before any answer has been waited for. Unlike a
      // released detail or page call, the upload must still finish and report its ids.
      YQContentApi api;  // the upload outlives the API object
      api.uploadContentImages(pictures, entries([&got](json v) { got = v; }));
    }
    // Looked up before the wait, while the upload is still pending. ASSERT guards the dereference
    // of the overlay in the next check.
    auto hud = platform::ProgressHUD::hudFor(window);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "图片上传中...");
    ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, want);
  }
  // This is the request of the third upload, the one that fails; its parts are built from the same
  // two pictures as the earlier ones.
  auto request = *world.service.lastRequest();
  ASSERT_EQ(request.parts.size(), 2u);
  // Parts are numbered from 0, so the second picture is contentImage_1 with the file name
  // content1.png.
  EXPECT_EQ(request.parts[1].name, "contentImage_1");
  EXPECT_EQ(request.parts[1].fileName, "content1.png");
  EXPECT_TRUE(request.header("Authorization"));
  EXPECT_TRUE(logged("upload error:*, at:uploadContentImages:done:"));
}

// The callback gets a cover just when the answer names a stored picture. Of the five answers the
// first does; a list, a server error, an empty name and an address without a path all give
// nothing.
TEST_F(YQContentApiTest, AVideoCoverGoesUpAndGivesItsAddress) {
  auto window = showWindow();
  world.service.on(
      "POST", "/syw/v2/contents/cover",
      std::vector<FakeAnswer>{FakeAnswer::json({{"cover", "covers/1.png"}}),
                              FakeAnswer::json(json::array()), FakeAnswer::text("down", 500),
                              // No stored picture is named: no cover.
                              FakeAnswer::json({{"cover", ""}}),
                              FakeAnswer::json({{"cover", "http://127.0.0.1:8080"}})});
  const std::vector<std::optional<std::string>> expected = {
      "covers/1.png", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  YQContentApi api;
  for (const auto& want : expected) {
    bool called = false;
    // Starts with a value, because four of the five cases expect none: an untouched variable
    // cannot be mistaken for an empty result.
    std::optional<std::string> got = "unset";
    api.uploadVideoCover(YQPixelImage::filled(2, 2, 1, 2, 3),
                         [&](std::optional<std::string> cover) {
                           called = true;
                           got = std::move(cover);
                         });
    auto hud = platform::ProgressHUD::hudFor(window);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "视频上传中...");
    ASSERT_TRUE(servicetest::waitFor([&] { return called; }));
    EXPECT_EQ(got, want);
  }
  auto request = *world.service.lastRequest();
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].name, "cover");
  EXPECT_EQ(request.parts[0].fileName, "cover.png");
  EXPECT_TRUE(logged("upload error:*, at:uploadVideoCover:done:"));
}

// Two calls are in flight when the API object goes away. The earlier one completes normally, the
// later one is cancelled, and both callbacks still run.
TEST_F(YQContentApiTest, ReleasingTheApiCancelsOnlyTheLatestCall) {
  world.service.on("GET", "/syw/v2/contents/c1",
                   FakeAnswer::json({{"content_id", "c1"}}).after(0.2));
  // This request would never be answered, so the callback can come from the cancellation and not
  // from a reply that happened to be quick.
  world.service.on("GET", "/syw/v2/goods/.*", FakeAnswer::noAnswer());
  auto api = std::make_unique<YQContentApi>();
  std::optional<json> got, related;
  api->getDetailWithId("c1", detailSink([&got](json v) { got = v; }));
  api->getArticlesWithBookId(
      "g1", "c1", "0", page([&related](json v) { related = v; }, &YQContentModel::content_id));
  // Both requests must have reached the service before the release; otherwise the test would
  // cancel a call that had not been sent yet.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 2; }));
  api.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return got && related; }));
  EXPECT_EQ(*got, (json{{"record", "c1"}, {"code", nullptr}}));
  // A cancelled page call reports the same empty page as a failed one, so a caller that waits for
  // its callback is not left hanging.
  EXPECT_EQ(*related, kEmptyPage);
}

}  // namespace yq_content_api_test
