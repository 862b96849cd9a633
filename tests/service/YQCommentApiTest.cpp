/*
 * Exercises adding a comment and fetching a page of comments against a fake service, checking both
 * the request that goes out and the result that comes back. Two tests hand tables of calls to the
 * shared runners; the others register an answer on world.service, make the call and wait for its
 * callback before judging the outcome. Adding has three outcomes rather than two, because a
 * comment may have been stored even though no usable answer arrived.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "service/YQCommentApi.h"

namespace yq_comment_api_test {

using namespace apitables;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

class YQCommentApiTest : public ApiTableTest {
 protected:
  // Both user_id and content_id are set here, so a test that needs one missing has to reset it
  // afterwards. The optional arguments go in unchanged, which keeps absent and empty apart:
  // comment("嗯", "7", "") has a to_comment_id that is present but empty, comment("x") has none.
  static std::shared_ptr<YQCommentModel> comment(std::optional<std::string> content,
                                                 std::optional<std::string> toUser = {},
                                                 std::optional<std::string> toComment = {}) {
    auto model = std::make_shared<YQCommentModel>();
    model->user_id = "1001";
    model->content_id = "c9";
    model->content = std::move(content);
    model->to_user_id = std::move(toUser);
    model->to_comment_id = std::move(toComment);
    return model;
  }

  // The body that adding `model` sends.
  json bodyOf(const std::shared_ptr<YQCommentModel>& model) {
    // The pattern takes a POST to whatever path, so this helper proves nothing about the address;
    // the Operations table does that.
    world.service.on("POST", ".*", FakeAnswer::json({{"comment_id", 1}}));
    bool called = false;
    YQCommentApi api;
    api.addWithModel(model, [&called](YQCommentApi::Added) { called = true; });
    // The callback shows that the request has been answered, hence the wait before lastRequest().
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(servicetest::waitFor([&] { return called; }));
    return world.service.lastRequest()->json();
  }
};

// The stored comment's id, or "not there" (refused), or "cannot tell" (it may have been stored).
std::function<void(YQCommentApi::Added)> addedDone(Report report) {
  // The report is captured by copy because the callback runs after addedDone has returned.
  return [report](YQCommentApi::Added added) {
    switch (added.state()) {
      case YQCommentApi::Added::State::Found:
        // A found comment lacking an id would report an empty string, which fails a comparison
        // with "12" instead of throwing.
        report(added.value()->comment_id.value_or(""));
        return;
      case YQCommentApi::Added::State::Absent:
        report("not there");
        return;
      case YQCommentApi::Added::State::Unknown:
        report("cannot tell");
        return;
    }
  };
}

// One id is a number and the other a string, and the cursor is a number, yet the page is expected
// to hold "11", "12" and "20": all of them must come out as strings.
const json kComments = {{"items",
                         {{{"comment_id", 11}, {"content", "真棒"}, {"user_id", 7}},
                          {{"comment_id", "12"}, {"content", "谢谢"}, {"to_user_id", 7}}}},
                        {"next", 20}};
// Also the expected result of a fetch that fails: no items, and the cursor at "0". json::array()
// is spelled out because empty braces would make items null.
const json kEmptyPage = {{"items", json::array()}, {"next", "0"}};

}  // namespace

// For adding, a refusal must read "not there" and the other failure "cannot tell"; for fetching,
// both give the same empty page.
TEST_F(YQCommentApiTest, Operations) {
  runTable<YQCommentApi>(
      {
          {"add a reply",
           [](YQCommentApi& api, Report s) {
             api.addWithModel(comment("谢谢", "7", "11"), addedDone(s));
           },
           "POST", "/syw/v2/contents/c9/comments", true,
           json{{"content", "谢谢"}, {"to_user_id", "7"}, {"to_comment_id", "11"}},
           FakeAnswer::json({{"comment_id", 12}, {"content", "谢谢"}}), "12", notFoundAnswer(),
           "not there", "cannot tell", "request error:*, at:addWithModel:done:"},
          {"comments",
           [](YQCommentApi& api, Report s) {
             // Without an offset the request still carries one, offset=0. The member pointer picks
             // the field that page() lists for each comment.
             api.getWithContentId("c9", std::nullopt, page(s, &YQCommentModel::comment_id));
           },
           "GET", "/syw/v2/contents/c9/comments?offset=0", true, nullptr,
           FakeAnswer::json(kComments), json{{"items", {"11", "12"}}, {"next", "20"}},
           notFoundAnswer(), kEmptyPage, kEmptyPage,
           "request error:*, at:getWithContentId:index:done:"},
      },
      500);
}

TEST_F(YQCommentApiTest, MissingArgumentsSendNothing) {
  // Each model loses one id and keeps the other, so only the missing field can be what holds the
  // request back.
  auto withoutUser = comment("x");
  withoutUser->user_id.reset();
  auto withoutContent = comment("x");
  withoutContent->content_id.reset();
  // Rows that pass a null callback ignore their Report, since there is nothing left to hand it to.
  expectNothingSent<YQCommentApi>({
      {"no comment", [](YQCommentApi& api, Report s) { api.addWithModel(nullptr, addedDone(s)); }},
      {"no author",
       [withoutUser](YQCommentApi& api, Report s) { api.addWithModel(withoutUser, addedDone(s)); }},
      {"no content id",
       [withoutContent](YQCommentApi& api, Report s) {
         api.addWithModel(withoutContent, addedDone(s));
       }},
      {"add without callback",
       [](YQCommentApi& api, Report) { api.addWithModel(comment("x"), nullptr); }},
      {"comments without content id",
       [](YQCommentApi& api, Report s) {
         api.getWithContentId(std::nullopt, "0", page(s, &YQCommentModel::comment_id));
       }},
      {"comments without callback",
       [](YQCommentApi& api, Report) { api.getWithContentId("c9", "0", nullptr); }},
  });
}

// Both targets must hold something other than blanks for a comment to be a reply. Otherwise both
// keys are left out, not sent empty: with "  " as the user and "11" as the comment, the body is
// just the content, and the valid "11" is dropped too.
TEST_F(YQCommentApiTest, BodyOfPlainCommentsAndReplies) {
  struct Case {
    const char* name;
    std::shared_ptr<YQCommentModel> model;
    // The whole body is compared, so an extra key fails as surely as a missing one.
    json body;
  };
  const std::vector<Case> cases = {
      {"no text is a single space", comment(std::nullopt), {{"content", " "}}},
      {"a reply without the comment replied to is plain",
       comment("嗯", "7", ""),
       {{"content", "嗯"}}},
      {"a reply to no one is plain", comment("嗯", std::nullopt, "11"), {{"content", "嗯"}}},
      {"blank targets count as empty", comment("嗯", "  ", "11"), {{"content", "嗯"}}},
      {"a line break is blank too", comment("嗯", "7", "\n"), {{"content", "嗯"}}},
      {"a full reply",
       comment("嗯", "7", "11"),
       {{"content", "嗯"}, {"to_user_id", "7"}, {"to_comment_id", "11"}}},
  };
  for (const auto& c : cases) {
    // Names the case in failures, including one raised by the wait inside bodyOf.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bodyOf(c.model), c.body);
  }
}

TEST_F(YQCommentApiTest, AnswersThatGiveNoComment) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    YQCommentApi::Added::State state;
  };
  using State = YQCommentApi::Added::State;
  // In the list row the record does carry an id; it is the array around it that makes the result
  // Unknown. The two error statuses part ways: 422 says the comment was turned down, while 504
  // leaves open what happened behind the gateway.
  const std::vector<Case> cases = {
      // A 2xx that is not the comment may have come after the service stored it.
      {"a list", FakeAnswer::json(json::array({{{"comment_id", 1}}})), State::Unknown},
      {"an empty 200", FakeAnswer::empty(200), State::Unknown},
      {"a record that does not map", FakeAnswer::json({{"content", 5}}), State::Unknown},
      {"a record without its id", FakeAnswer::json({{"content", "x"}}), State::Unknown},
      {"a gateway's 504", FakeAnswer::text("<html>timeout</html>", 504, "text/html"),
       State::Unknown},
      {"closed before the status line", FakeAnswer::closedBeforeStatus(), State::Unknown},
      // An error answer is no comment, although it would map into one.
      {"a validation error",
       FakeAnswer::json({{"code", "ValidationError"}, {"message", "太长"}}, 422), State::Absent},
  };
  YQCommentApi api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same route is registered again for each case, so the loop relies on the newest answer
    // being the one served.
    world.service.on("POST", ".*", c.answer);
    // Empty until the callback runs, which tells "not called yet" from each of the states. The
    // ASSERT below also guards the dereference after it.
    std::optional<YQCommentApi::Added> added;
    api.addWithModel(comment("x"), [&](YQCommentApi::Added made) { added.emplace(made); });
    ASSERT_TRUE(servicetest::waitFor([&] { return added.has_value(); }));
    EXPECT_EQ(added->state(), c.state);
  }
}

// An unusable item costs only itself: content 1 is not text, so items is empty, but next stays
// "40". An object without next gives the text "(null)", whereas an array in place of the object
// gives the empty page with "0".
TEST_F(YQCommentApiTest, CommentsThatDoNotMapStillGiveTheCursor) {
  // The answers are served one per request in this order, so expected must list its results in the
  // same order.
  world.service.on(
      "GET", ".*",
      std::vector<FakeAnswer>{FakeAnswer::json({{"items", {{{"content", 1}}}}, {"next", "40"}}),
                              FakeAnswer::json({{"items", json::array()}}),
                              FakeAnswer::json(json::array())});
  const std::vector<json> expected = {{{"items", json::array()}, {"next", "40"}},
                                      {{"items", json::array()}, {"next", "(null)"}},
                                      kEmptyPage};
  YQCommentApi api;
  for (const auto& want : expected) {
    std::optional<json> got;
    api.getWithContentId("c9", "20",
                         page([&got](json value) { got = value; }, &YQCommentModel::comment_id));
    ASSERT_TRUE(servicetest::waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, want);
  }
  // The offset passed in reaches the query as it is. The calls in the loop share it, so looking at
  // the last request is enough.
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/contents/c9/comments?offset=20");
}

}  // namespace yq_comment_api_test
