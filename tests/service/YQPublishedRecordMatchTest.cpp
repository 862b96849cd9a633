// How a sent record is found among the entries of the user's own time line, which carry no
// media address: the match itself, and the lookup through the pages of a local service.
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "records/YQContentDetailModel.h"
#include "records/YQUserArticleModel.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"

namespace yq_published_record_match_test {

using namespace apitables;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kCover = "http://127.0.0.1:8080/media/uploads/1f2e3d.png?w=360&h=480";

std::shared_ptr<YQContentDetailModel> sent(const std::string& type, const std::string& text,
                                           const std::optional<std::string>& cover) {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = type;
  record->content = text;
  record->cover = cover;
  return record;
}

std::shared_ptr<YQUserArticleModel> entryOf(const json& fields) {
  std::string error;
  auto entry = YQUserArticleModel::fromJSON(fields, &error);
  EXPECT_TRUE(entry) << error;
  return entry;
}

TEST(YQPublishedRecordMatchTest, TheObjectKeyIsTheAddressPathAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kCover, "media/uploads/1f2e3d.png"},
      {"https://cdn.example/covers/a.png#top", "covers/a.png"},
      {"/media/uploads/b.png", "media/uploads/b.png"},
      {"uploads/c.png?x=1", "uploads/c.png"},
      {"http://host.example", ""},
      {"http://host.example/", ""},
      {"", ""},
  };
  for (const auto& [address, key] : cases) {
    EXPECT_EQ(YQPublishedRecordMatch::objectKeyOf(address), key) << address;
  }
}

TEST(YQPublishedRecordMatchTest, AVideoIsKnownByItsCoverWithTypeAndTextAsACheck) {
  const auto match =
      YQPublishedRecordMatch::ofRecord(*sent("2", "晚安 月亮\n我们明天见", std::string(kCover)));
  const json mine = {{"content_id", "9001"},
                     {"content_type", 2},
                     {"title", "晚安 月亮 我们明天见"},
                     {"summary", "晚安 月亮 我们明天见"},
                     {"cover_middle", "http://cdn.example/media/uploads/1f2e3d.png?size=m"},
                     {"cover_thumb", "http://cdn.example/media/uploads/1f2e3d.png?size=t"},
                     {"check_status", "0"}};
  struct Case {
    std::string name;
    json change;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"the record, under review, its text folded", json::object(), true},
      {"the thumb alone names the cover", {{"cover_middle", ""}}, true},
      {"a summary cut with an ellipsis", {{"summary", "晚安 月亮…"}}, true},
      {"no summary: the title", {{"summary", ""}}, true},
      {"another cover", {{"cover_middle", "x/other.png"}, {"cover_thumb", "x/other.png"}}, false},
      {"no cover", {{"cover_middle", nullptr}, {"cover_thumb", nullptr}}, false},
      {"another type", {{"content_type", "5"}}, false},
      {"another text", {{"summary", "早上好"}}, false},
      {"no text shown for a record with text", {{"summary", ""}, {"title", ""}}, false},
  };
  for (const auto& c : cases) {
    json fields = mine;
    fields.update(c.change);
    EXPECT_EQ(match.matches(*entryOf(fields)), c.matches) << c.name;
  }
}

TEST(YQPublishedRecordMatchTest, ARecordWithoutACoverIsToldFromTheEntriesListedBefore) {
  auto match = YQPublishedRecordMatch::ofRecord(*sent("5", "今天读了三本书", std::nullopt));
  const auto earlier =
      entryOf({{"content_id", "7"}, {"content_type", "5"}, {"summary", "今天读了三本书"}});
  const auto later =
      entryOf({{"content_id", "8"}, {"content_type", "5"}, {"summary", "今天读了三本书"}});
  EXPECT_FALSE(match.canTell());
  EXPECT_FALSE(match.matches(*earlier)) << "without the earlier ids it cannot be told";
  EXPECT_FALSE(match.matches(*later));
  match.setEarlierIds({"7"});
  EXPECT_FALSE(match.matches(*earlier));
  EXPECT_TRUE(match.isEarlier(*earlier));
  EXPECT_TRUE(match.matches(*later));
  EXPECT_FALSE(match.isEarlier(*later));

  auto photos = YQPublishedRecordMatch::ofRecord(*sent("1", "", std::nullopt));
  EXPECT_FALSE(photos.matches(*entryOf({{"content_id", "9"}, {"content_type", "1"}})))
      << "an empty text without the earlier ids matches no earlier photo record";
  photos.setEarlierIds({});
  EXPECT_TRUE(photos.matches(*entryOf({{"content_id", "9"}, {"content_type", "1"}})));
  EXPECT_FALSE(photos.matches(
      *entryOf({{"content_id", "9"}, {"content_type", "1"}, {"summary", "有字的照片"}})));
}

// A video whose cover key is empty (an empty answer, an address without a path) is not known by
// type and text alone: the user's other posts of the same text are not it.
TEST(YQPublishedRecordMatchTest, AVideoWithoutACoverKeyMatchesNothing) {
  const json other = {{"content_id", "9001"},
                      {"content_type", "2"},
                      {"summary", "晚安"},
                      {"cover_middle", "http://cdn.example/media/uploads/other.png"}};
  for (const std::optional<std::string>& cover :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("http://127.0.0.1:8080"),
        std::optional<std::string>("http://127.0.0.1:8080/?w=1")}) {
    const auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", cover));
    EXPECT_FALSE(match.canTell()) << cover.value_or("none");
    EXPECT_FALSE(match.matches(*entryOf(other))) << cover.value_or("none");
  }
}

class YQPublishedRecordLookupTest : public ApiTableTest {
 protected:
  using Found = std::pair<bool, std::optional<std::string>>;
  Found find(const YQPublishedRecordMatch& match) {
    std::optional<Found> found;
    YQContentApi api;
    api.findPublishedRecord(match, [&](YQContentApi::RecordLook look) {
      found = Found{!look.isUnknown(),
                    look.isFound() ? std::optional<std::string>(look.value()) : std::nullopt};
    });
    EXPECT_TRUE(servicetest::waitFor([&] { return found.has_value(); }));
    return found.value_or(Found{false, "no answer"});
  }
  std::vector<std::string> pagesRead() {
    std::vector<std::string> targets;
    for (const auto& request : world.service.requests("GET", "/syw/v2/user/contents")) {
      targets.push_back(request.target);
    }
    return targets;
  }
  // The time line's pages by their offset (0, 1, …).
  void servePages(std::vector<FakeAnswer> pages) {
    world.service.on("GET", "/syw/v2/user/contents",
                     [pages](const platform::testing::RecordedRequest& request) {
                       const auto at = request.target.find("offset=");
                       const std::size_t offset =
                           at == std::string::npos ? 0 : std::stoul(request.target.substr(at + 7));
                       return offset < pages.size() ? pages[offset] : FakeAnswer::empty(404);
                     });
  }
  static json entry(const std::string& id, const std::string& text, const std::string& cover) {
    return {{"content_id", id}, {"content_type", "2"},   {"title", text},
            {"summary", text},  {"cover_middle", cover}, {"cover_thumb", cover}};
  }
};

TEST_F(YQPublishedRecordLookupTest, TheRecordOnASecondPageIsFound) {
  servePages(
      {FakeAnswer::json({{"items", {entry("12", "新的", "/media/uploads/new.png")}}, {"next", 1}}),
       FakeAnswer::json({{"items", {entry("11", "晚安", kCover)}}, {"next", "-1"}})});
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover)))),
            (Found{true, "11"}));
  EXPECT_EQ(pagesRead(), (std::vector<std::string>{"/syw/v2/user/contents?offset=0",
                                                   "/syw/v2/user/contents?offset=1"}));

  // Not on the time line: every page is read, then nothing is found.
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(
                *sent("2", "晚安", std::string("http://h/media/uploads/gone.png")))),
            (Found{true, std::nullopt}));
  EXPECT_EQ(pagesRead().size(), 4u);
}

TEST_F(YQPublishedRecordLookupTest, TheLookupStopsAtAnEntryListedBeforeTheRecordWasSent) {
  servePages({FakeAnswer::json({{"items", {entry("12", "晚安", "/a.png")}}, {"next", 1}}),
              FakeAnswer::json({{"items", {entry("11", "晚安", "/b.png")}}, {"next", "-1"}})});
  auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::nullopt));
  match.setEarlierIds({"12"});
  EXPECT_EQ(find(match), (Found{true, std::nullopt}));
  EXPECT_EQ(pagesRead().size(), 1u);
}

// A post sent twice: every entry that is the record, newest first, to the entry listed before
// it was sent; the look for the newest alone stops at the first.
TEST_F(YQPublishedRecordLookupTest, EveryEntryOfTheRecordIsFoundNewestFirst) {
  servePages(
      {FakeAnswer::json(
           {{"items", {entry("14", "晚安", kCover), entry("13", "早", "/x.png")}}, {"next", 1}}),
       FakeAnswer::json({{"items",
                          {entry("12", "晚安", kCover), entry("11", "早", "/y.png"),
                           entry("10", "晚安", kCover)}},
                         {"next", "-1"}})});
  auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover)));
  match.setEarlierIds({"11"});
  std::optional<YQContentApi::RecordsLook> found;
  YQContentApi api;
  api.findPublishedRecords(match, [&](YQContentApi::RecordsLook look) { found.emplace(look); });
  ASSERT_TRUE(servicetest::waitFor([&] { return found.has_value(); }));
  ASSERT_TRUE(found->isFound());
  EXPECT_EQ(found->value(), (std::vector<std::string>{"14", "12"}));
  EXPECT_EQ(pagesRead().size(), 2u);

  EXPECT_EQ(find(match), (Found{true, "14"}));
  EXPECT_EQ(pagesRead().size(), 3u);
}

// A record that cannot be told from other posts is "cannot tell" without a page read, never
// "not there".
TEST_F(YQPublishedRecordLookupTest, ARecordThatCannotBeKnownIsNeverNotThere) {
  servePages({FakeAnswer::json({{"items", {entry("11", "晚安", kCover)}}, {"next", "-1"}})});
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string("")))),
            (Found{false, std::nullopt}));
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("5", "晚安", std::nullopt))),
            (Found{false, std::nullopt}));
  EXPECT_TRUE(pagesRead().empty());
}

TEST_F(YQPublishedRecordLookupTest, APageThatCannotBeReadTellsNothing) {
  const auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover)));
  const std::vector<std::pair<std::string, FakeAnswer>> cases = {
      {"a 500", FakeAnswer::json({{"message", "busy"}}, 500)},
      {"no items list", FakeAnswer::json({{"items", "none"}, {"next", "-1"}})},
      {"an entry that does not map",
       FakeAnswer::json({{"items", {entry("11", "晚安", kCover), json::array()}}, {"next", "-1"}})},
      {"the second page refused", FakeAnswer::json({{"message", "busy"}}, 503)},
  };
  for (const auto& [name, answer] : cases) {
    SCOPED_TRACE(name);
    if (name == "the second page refused") {
      servePages(
          {FakeAnswer::json({{"items", {entry("12", "早", "/x.png")}}, {"next", 1}}), answer});
    } else {
      servePages({answer});
    }
    EXPECT_EQ(find(match), (Found{false, std::nullopt}));
  }
}

// A time line that runs on past the pages a look reads: the record may be on a page it did not
// read, so the look cannot tell, never "not there"; a record on the last page read is found.
TEST_F(YQPublishedRecordLookupTest, ATimeLinePastThePageCapCannotTell) {
  std::vector<FakeAnswer> pages;
  for (int at = 0; at <= YQContentApi::kMostPages; ++at) {
    const std::string id = std::to_string(500 - at);
    const std::string cover = at == YQContentApi::kMostPages - 1 ? kCover : "/n" + id + ".png";
    pages.push_back(FakeAnswer::json({{"items", {entry(id, "晚安", cover)}}, {"next", at + 1}}));
  }
  servePages(pages);
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(
                *sent("2", "晚安", std::string("http://h/media/uploads/deeper.png")))),
            (Found{false, std::nullopt}));
  EXPECT_EQ(pagesRead().size(), static_cast<std::size_t>(YQContentApi::kMostPages));
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover)))),
            (Found{true, std::to_string(500 - (YQContentApi::kMostPages - 1))}));

  std::optional<YQContentApi::RecordsLook> every;
  YQContentApi api;
  api.findPublishedRecords(
      YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover))),
      [&](YQContentApi::RecordsLook look) { every.emplace(look); });
  ASSERT_TRUE(servicetest::waitFor([&] { return every.has_value(); }));
  EXPECT_TRUE(every->isUnknown()) << "a further copy may be on a page not read";
}

}  // namespace

}  // namespace yq_published_record_match_test
