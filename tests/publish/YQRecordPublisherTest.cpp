// The publisher on its own, driven by drafts rather than the composer: each press ends exactly
// once, by `pressEnded` (with its message) when no record comes of it or by `published` once the
// add-content call has answered, and a refused call tells both.
#include <gtest/gtest.h>

#include <algorithm>

#include "ComposeFixture.h"
#include "publish/YQRecordPublisher.h"

namespace {

using nlohmann::json;
using platform::testing::FakeAnswer;

constexpr const char* kContents = "/syw/v2/contents";

TEST(YQRecordPublisher, EachPressEndsOnceByItsOutcome) {
  struct Case {
    std::string name;
    YQRecordPublisher::Draft draft;
    FakeAnswer answer;
    std::string message;  // "" where none is expected
    int ended;
    std::vector<bool> told;
    std::size_t calls;  // add-content calls
  };
  auto text = [](std::optional<std::string> words) {
    YQRecordPublisher::Draft draft;
    draft.text = std::move(words);
    draft.bindReaderClub = false;
    return draft;
  };
  auto audioWithoutFile = [] {
    YQRecordPublisher::Draft draft;
    draft.recordType = 3;
    return draft;
  };
  const auto stored = FakeAnswer::json({{"content_id", "77"}});
  const std::vector<Case> cases = {
      {"published", text("晚安"), stored, "内容发布成功！", 0, {true}, 1},
      {"no text", text(std::nullopt), stored, "内容不能为空！", 1, {}, 0},
      {"refused",
       text("晚安"),
       FakeAnswer::json({{"message", "x"}}, 400),
       "内容保存失败！",
       1,
       {false},
       1},
      {"audio without its file", audioWithoutFile(), stored, "找不到要发表的音频", 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComposeFixture f;
    f.service.on("POST", kContents, c.answer);
    f.service.on("GET", "/syw/v2/user/contents",
                 FakeAnswer::json({{"items", nlohmann::json::array()}, {"next", "-1"}}));
    auto publisher = std::make_shared<YQRecordPublisher>(f.screen);
    int ended = 0;
    std::vector<bool> told;
    publisher->pressEnded = [&] { ++ended; };
    publisher->published = [&](bool success) { told.push_back(success); };
    publisher->publish(c.draft);
    f.waitFor([&] { return ended > 0 || !told.empty(); });
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(told, c.told);
    const auto calls = f.service.requests("POST", kContents);
    ASSERT_EQ(calls.size(), c.calls);
    if (!calls.empty()) {
      EXPECT_EQ(calls[0].json()["content"], "晚安");
      EXPECT_EQ(calls[0].json()["is_open"], "0");
    }
    const auto texts = f.driver.messages().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
  }
}

}  // namespace
