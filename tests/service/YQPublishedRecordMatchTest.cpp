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

// The query is there on purpose: the time line shows the same picture with another host and query,
// so only the path media/uploads/1f2e3d.png can link the two.
constexpr const char* kCover = "http://127.0.0.1:8080/media/uploads/1f2e3d.png?w=360&h=480";

// Builds the record as the sender knows it. A missing cover and an empty one are different inputs,
// which is why the cover is optional.
std::shared_ptr<YQContentDetailModel> sent(const std::string& type, const std::string& text,
                                           const std::optional<std::string>& cover) {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = type;
  record->content = text;
  record->cover = cover;
  return record;
}

// A mapping failure is reported with its error, but the empty pointer is still returned; callers
// dereference it at once, so the fields passed in have to map.
std::shared_ptr<YQUserArticleModel> entryOf(const json& fields) {
  std::string error;
  auto entry = YQUserArticleModel::fromJSON(fields, &error);
  EXPECT_TRUE(entry) << error;
  return entry;
}

TEST(YQPublishedRecordMatchTest, TheObjectKeyIsTheAddressPathAlone) {
  // Scheme, host, leading slash, query and fragment all fall away, and an address with nothing
  // after the host gives an empty key. A bare path such as uploads/c.png?x=1 is handled the same
  // way and gives uploads/c.png.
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
  // The text holds a line break where the entry below shows a space, so the match must not depend
  // on which kind of white space is used.
  const auto match =
      YQPublishedRecordMatch::ofRecord(*sent("2", "晚安 月亮\n我们明天见", std::string(kCover)));
  // The type is a number here and a string in the record, and both cover addresses differ from the
  // sent one in host and query; none of that may prevent the match.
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
  // One cover address with the right key is enough, but type and text can still rule the entry
  // out. A summary ending in an ellipsis is compared as a beginning of the text, and an empty
  // summary gives way to the title. If neither shows a text although the record has one, the entry
  // does not match.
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
    // Each case changes its own copy, so no change carries over into the next case.
    json fields = mine;
    fields.update(c.change);
    EXPECT_EQ(match.matches(*entryOf(fields)), c.matches) << c.name;
  }
}

TEST(YQPublishedRecordMatchTest, ARecordWithoutACoverIsToldFromTheEntriesListedBefore) {
  // Without a cover only type and text are left, and both entries below share them; just their ids
  // tell them apart.
  auto match = YQPublishedRecordMatch::ofRecord(*sent("5", "今天读了三本书", std::nullopt));
  const auto earlier =
      entryOf({{"content_id", "7"}, {"content_type", "5"}, {"summary", "今天读了三本书"}});
  const auto later =
      entryOf({{"content_id", "8"}, {"content_type", "5"}, {"summary", "今天读了三本书"}});
  // Until the earlier ids are set the match refuses even the later entry, because it might just as
  // well be an old post with the same text.
  EXPECT_FALSE(match.canTell());
  EXPECT_FALSE(match.matches(*earlier)) << "without the earlier ids it cannot be told";
  EXPECT_FALSE(match.matches(*later));
  // With "7" known as earlier, the entry "8" of the same type and text must be the new one.
  match.setEarlierIds({"7"});
  EXPECT_FALSE(match.matches(*earlier));
  EXPECT_TRUE(match.isEarlier(*earlier));
  EXPECT_TRUE(match.matches(*later));
  EXPECT_FALSE(match.isEarlier(*later));

  auto photos = YQPublishedRecordMatch::ofRecord(*sent("1", "", std::nullopt));
  EXPECT_FALSE(photos.matches(*entryOf({{"content_id", "9"}, {"content_type", "1"}})))
      << "an empty text without the earlier ids matches no earlier photo record";
  // An empty set is not the same as no set: it says that nothing was listed before the record was
  // sent, so entry "9" can now be accepted.
  photos.setEarlierIds({});
  EXPECT_TRUE(photos.matches(*entryOf({{"content_id", "9"}, {"content_type", "1"}})));
  // A record sent without text does not match an entry that shows one.
  EXPECT_FALSE(photos.matches(
      *entryOf({{"content_id", "9"}, {"content_type", "1"}, {"summary", "有字的照片"}})));
}

// A video whose cover key is empty (an empty answer, an address without a path) is not known by
// type and text alone: the user's other posts of the same text are not it.
TEST(YQPublishedRecordMatchTest, AVideoWithoutACoverKeyMatchesNothing) {
  // The type and text equal those of the record sent below, so only the lack of a cover key can
  // keep this entry from matching.
  const json other = {{"content_id", "9001"},
                      {"content_type", "2"},
                      {"summary", "晚安"},
                      {"cover_middle", "http://cdn.example/media/uploads/other.png"}};
  // No cover, an empty one, an address with only a host, and one with only a slash and a query all
  // come down to an empty key and must behave alike.
  for (const std::optional<std::string>& cover :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("http://127.0.0.1:8080"),
        std::optional<std::string>("http://127.0.0.1:8080/?w=1")}) {
    const auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", cover));
    EXPECT_FALSE(match.canTell()) << cover.value_or("none");
    EXPECT_FALSE(match.matches(*entryOf(other))) << cover.value_or("none");
  }
}

// As with the entries, a failed mapping is reported but still returns an empty pointer, so the
// changed fields in each case must map.
std::shared_ptr<YQContentDetailModel> detailOf(const json& fields) {
  std::string error;
  auto detail = YQContentDetailModel::fromJSON(fields, &error);
  EXPECT_TRUE(detail) << error;
  return detail;
}

// A record made by a call is more than its type and text: its detail is compared with what
// the call sent, and what differs for certain rules it out, while what the detail lacks
// leaves it untold.
TEST(YQPublishedRecordMatchTest, ACallsRecordIsToldByItsDetail) {
  using Detail = YQPublishedRecordMatch::Detail;
  auto photos = sent("1", "", std::nullopt);
  photos->baby_id = "2001";
  photos->is_open = "1";
  // Besides the record, the call passes the book number and the ids of the uploaded pictures,
  // which are compared with the detail.
  const auto photoMatch = YQPublishedRecordMatch::ofCall(*photos, std::string("9780064430173"),
                                                         std::vector<std::string>{"11", "12"});
  // The book number is a JSON number here but a string in the call; the two must count as equal.
  const json photoDetail = {{"content_id", "9002"},
                            {"content_type", "1"},
                            {"content", ""},
                            {"is_open", "1"},
                            {"baby_id", "2001"},
                            {"isbn_id", 9780064430173},
                            {"images", {{{"image_id", "11"}}, {{"image_id", "12"}}}}};
  auto audio = sent("3", "晚安 月亮", std::nullopt);
  audio->radio_url = "audio/diary/a.mp3";
  audio->is_open = "0";
  const auto audioMatch = YQPublishedRecordMatch::ofCall(*audio, std::nullopt, std::nullopt);
  // The sent key audio/diary/a.mp3 has to be found at the end of the address path, after a slash
  // and ahead of the query. The text lacks the space of the sent one and is still the same text.
  const json audioDetail = {{"content_id", "9003"},
                            {"content_type", "3"},
                            {"content", "晚安月亮"},
                            {"is_open", "0"},
                            {"radio_url", "http://cdn.example/b/audio/diary/a.mp3?x=1"}};
  // The match and the detail are held by pointer; both are locals declared above and outlive the
  // table.
  struct Case {
    std::string name;
    const YQPublishedRecordMatch* match;
    const json* detail;
    json change;
    Detail expected;
  };
  // There are three outcomes: Same, Other when a value certainly differs, and CannotTell when
  // something needed is not shown. A null does not always mean the last: a missing book is Other
  // if one was sent and Same if none was, and a missing reader setting leaves the result at Same.
  // Pictures are compared as a set, so their order is free but their number is not.
  const std::vector<Case> cases = {
      {"the photos as sent", &photoMatch, &photoDetail, json::object(), Detail::Same},
      {"its pictures in another order",
       &photoMatch,
       &photoDetail,
       {{"images", {{{"image_id", "12"}}, {{"image_id", "11"}}}}},
       Detail::Same},
      {"another upload's picture",
       &photoMatch,
       &photoDetail,
       {{"images", {{{"image_id", "11"}}, {{"image_id", "13"}}}}},
       Detail::Other},
      {"a picture fewer",
       &photoMatch,
       &photoDetail,
       {{"images", {{{"image_id", "11"}}}}},
       Detail::Other},
      {"a picture whose id is not shown",
       &photoMatch,
       &photoDetail,
       {{"images", {{{"image_id", "11"}}, {{"image_url", "/x.png"}}}}},
       Detail::CannotTell},
      {"no pictures shown",
       &photoMatch,
       &photoDetail,
       {{"images", json::array()}},
       Detail::CannotTell},
      {"another book", &photoMatch, &photoDetail, {{"isbn_id", "9780060256654"}}, Detail::Other},
      {"no book", &photoMatch, &photoDetail, {{"isbn_id", nullptr}}, Detail::Other},
      {"another child", &photoMatch, &photoDetail, {{"baby_id", "2002"}}, Detail::Other},
      {"no child", &photoMatch, &photoDetail, {{"baby_id", "  "}}, Detail::Other},
      {"not open to others", &photoMatch, &photoDetail, {{"is_open", "0"}}, Detail::Other},
      {"its reader setting not shown",
       &photoMatch,
       &photoDetail,
       {{"is_open", nullptr}},
       Detail::Same},
      {"a text where none was sent", &photoMatch, &photoDetail, {{"content", "好"}}, Detail::Other},
      {"the audio, its text folded", &audioMatch, &audioDetail, json::object(), Detail::Same},
      {"a longer text of the same start",
       &audioMatch,
       &audioDetail,
       {{"content", "晚安月亮，晚安小熊"}},
       Detail::Other},
      {"its text not shown", &audioMatch, &audioDetail, {{"content", nullptr}}, Detail::CannotTell},
      {"another recording",
       &audioMatch,
       &audioDetail,
       {{"radio_url", "http://cdn.example/b/audio/diary/b.mp3"}},
       Detail::Other},
      {"a key that only ends the same",
       &audioMatch,
       &audioDetail,
       {{"radio_url", "http://cdn.example/xaudio/diary/a.mp3"}},
       Detail::Other},
      {"no recording shown",
       &audioMatch,
       &audioDetail,
       {{"radio_url", nullptr}},
       Detail::CannotTell},
      {"no book, shown as null", &audioMatch, &audioDetail, {{"isbn_id", nullptr}}, Detail::Same},
      {"a book the audio was not sent with",
       &audioMatch,
       &audioDetail,
       {{"isbn_id", "9780064430173"}},
       Detail::Other},
  };
  for (const auto& c : cases) {
    json fields = *c.detail;
    // The merge replaces whole values: a changed picture list takes the place of the old one and
    // is not added to it.
    fields.update(c.change);
    EXPECT_EQ(c.match->compare(*detailOf(fields)), c.expected) << c.name;
  }
  // Only a record made by a call and not known by its cover needs its detail read; the same photos
  // without the call's data do not ask for it, nor does a video with a cover.
  EXPECT_TRUE(photoMatch.confirmsByDetail());
  EXPECT_FALSE(YQPublishedRecordMatch::ofRecord(*photos).confirmsByDetail());
  EXPECT_FALSE(YQPublishedRecordMatch::ofCall(*sent("2", "晚安", std::string(kCover)), std::nullopt,
                                              std::nullopt)
                   .confirmsByDetail())
      << "a video is known by its cover";
}

class YQPublishedRecordLookupTest : public ApiTableTest {
 protected:
  using Found = std::pair<bool, std::optional<std::string>>;
  // Runs one lookup and waits for it. The first part says whether the look could tell and the
  // second holds the id, so true without an id means "not there" and false means "cannot tell".
  Found find(const YQPublishedRecordMatch& match) {
    std::optional<Found> found;
    YQContentApi api;
    // The callback writes to a local by reference, so the function has to wait for the answer
    // before it returns.
    api.findPublishedRecord(match, [&](YQContentApi::RecordLook look) {
      found = Found{!look.isUnknown(),
                    look.isFound() ? std::optional<std::string>(look.value()) : std::nullopt};
    });
    EXPECT_TRUE(servicetest::waitFor([&] { return found.has_value(); }));
    // After a timeout the text "no answer" stands in, a value that no test expects, so the
    // caller's comparison fails too.
    return found.value_or(Found{false, "no answer"});
  }
  // Lists every page request since the test began, in order, so counts after a second lookup
  // include those of the first.
  std::vector<std::string> pagesRead() {
    std::vector<std::string> targets;
    for (const auto& request : world.service.requests("GET", "/syw/v2/user/contents")) {
      targets.push_back(request.target);
    }
    return targets;
  }
  // The time line's pages by their offset (0, 1, …).
  void servePages(std::vector<FakeAnswer> pages) {
    // The pages are captured by value, because the handler is called after this function has
    // returned.
    world.service.on("GET", "/syw/v2/user/contents",
                     [pages](const platform::testing::RecordedRequest& request) {
                       const auto at = request.target.find("offset=");
                       // The number starts seven characters after the position found, the length
                       // of "offset=". A request without an offset gets the first page.
                       const std::size_t offset =
                           at == std::string::npos ? 0 : std::stoul(request.target.substr(at + 7));
                       // An offset past the last page is answered with a 404, so a lookup that
                       // runs too far sees an error and not an empty page.
                       return offset < pages.size() ? pages[offset] : FakeAnswer::empty(404);
                     });
  }
  static json entry(const std::string& id, const std::string& text, const std::string& cover) {
    return {{"content_id", id}, {"content_type", "2"},   {"title", text},
            {"summary", text},  {"cover_middle", cover}, {"cover_thumb", cover}};
  }
};

TEST_F(YQPublishedRecordLookupTest, TheRecordOnASecondPageIsFound) {
  // The first page points to offset 1 and the second ends the list with "-1"; one is a number and
  // the other a string, and the lookup has to follow both.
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
  // Two pages from the first lookup and two from this one.
  EXPECT_EQ(pagesRead().size(), 4u);
}

TEST_F(YQPublishedRecordLookupTest, TheLookupStopsAtAnEntryListedBeforeTheRecordWasSent) {
  // Entry "11" has the right type and text and would be a candidate, but it sits on a page behind
  // the bound.
  servePages({FakeAnswer::json({{"items", {entry("12", "晚安", "/a.png")}}, {"next", 1}}),
              FakeAnswer::json({{"items", {entry("11", "晚安", "/b.png")}}, {"next", "-1"}})});
  auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::nullopt));
  // Entry "12" is itself the bound, so the look ends on the first page. The earlier ids also let
  // it answer "not there" for a record that has no cover.
  match.setEarlierIds({"12"});
  EXPECT_EQ(find(match), (Found{true, std::nullopt}));
  EXPECT_EQ(pagesRead().size(), 1u);
}

// A post sent twice: every entry that is the record, newest first, to the entry listed before
// it was sent; the look for the newest alone stops at the first.
TEST_F(YQPublishedRecordLookupTest, EveryEntryOfTheRecordIsFoundNewestFirst) {
  // By cover and text 14, 12 and 10 are all the record, while 11 is the bound. Since 10 is listed
  // after 11 it is older than the sending and must not be returned.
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

  // The newest copy, 14, is on the first page, so this look adds a single request to the two made
  // before.
  EXPECT_EQ(find(match), (Found{true, "14"}));
  EXPECT_EQ(pagesRead().size(), 3u);
}

// A record that cannot be told from other posts is "cannot tell" without a page read, never
// "not there".
TEST_F(YQPublishedRecordLookupTest, ARecordThatCannotBeKnownIsNeverNotThere) {
  // The page holds an entry of the same text on purpose: if it were read, the lookup would have
  // something to mistake for the record.
  servePages({FakeAnswer::json({{"items", {entry("11", "晚安", kCover)}}, {"next", "-1"}})});
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string("")))),
            (Found{false, std::nullopt}));
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(*sent("5", "晚安", std::nullopt))),
            (Found{false, std::nullopt}));
  EXPECT_TRUE(pagesRead().empty());
}

TEST_F(YQPublishedRecordLookupTest, APageThatCannotBeReadTellsNothing) {
  const auto match = YQPublishedRecordMatch::ofRecord(*sent("2", "晚安", std::string(kCover)));
  // In the third case the record itself stands on the page beside the broken entry, and the answer
  // is still "cannot tell": one entry that does not map spoils the page.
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
      // The first page has to be readable and hold no match, otherwise the look would end before
      // it reached the refused page.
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
  // Builds one page more than a look may read, each pointing on to the next. The wanted cover is
  // on the page at index kMostPages - 1, the last one within the limit.
  for (int at = 0; at <= YQContentApi::kMostPages; ++at) {
    const std::string id = std::to_string(500 - at);
    const std::string cover = at == YQContentApi::kMostPages - 1 ? kCover : "/n" + id + ".png";
    pages.push_back(FakeAnswer::json({{"items", {entry(id, "晚安", cover)}}, {"next", at + 1}}));
  }
  servePages(pages);
  EXPECT_EQ(find(YQPublishedRecordMatch::ofRecord(
                *sent("2", "晚安", std::string("http://h/media/uploads/deeper.png")))),
            (Found{false, std::nullopt}));
  // The look stops at the limit although the last page read names a further one.
  EXPECT_EQ(pagesRead().size(), static_cast<std::size_t>(YQContentApi::kMostPages));
  // Ids count down from 500, so the page at index kMostPages - 1 holds 500 - (kMostPages - 1).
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

// A call's record without a cover: only the entries of its type and text after the bound are
// candidates, and each one's detail is read, newest first, until the answer is known (every one
// for every copy); a detail that cannot be read makes the look unable to tell.
TEST_F(YQPublishedRecordLookupTest, ACallsRecordIsConfirmedByTheDetailsOfItsCandidates) {
  // Inside this test the name hides the helper above: it returns plain JSON for a photo entry
  // without a cover instead of a mapped model.
  auto entryOf = [](const std::string& id, const std::string& text) {
    return json{{"content_id", id}, {"content_type", "1"}, {"summary", text}};
  };
  // Entry 14 drops out because it shows a text and 11 because it is the bound, which leaves 15, 13
  // and 12 to be confirmed by their details.
  servePages({FakeAnswer::json({{"items",
                                 {entryOf("15", ""), entryOf("14", "有字"), entryOf("13", ""),
                                  entryOf("12", ""), entryOf("11", "")}},
                                {"next", "-1"}})});
  auto detail = [](const std::string& id, const std::string& image) {
    return FakeAnswer::json({{"content_id", id},
                             {"content_type", "1"},
                             {"content", ""},
                             {"is_open", "1"},
                             {"images", {{{"image_id", image}}}}});
  };
  // Entry 15 looks right in the list but has another picture, while 13 and 12 both carry the
  // picture that was sent.
  world.service.on("GET", "/syw/v2/contents/15", detail("15", "i15"));
  world.service.on("GET", "/syw/v2/contents/13", detail("13", "i9"));
  world.service.on("GET", "/syw/v2/contents/12", detail("12", "i9"));
  auto record = sent("1", "", std::nullopt);
  record->is_open = "1";
  auto match =
      YQPublishedRecordMatch::ofCall(*record, std::nullopt, std::vector<std::string>{"i9"});
  match.setEarlierIds({"11"});
  // Collects the detail paths requested since the start of the test, in order, so this count also
  // adds up over the lookups.
  auto detailsRead = [&] {
    std::vector<std::string> paths;
    for (const auto& request : world.service.requests("GET", "/syw/v2/contents/.*")) {
      paths.push_back(request.path);
    }
    return paths;
  };

  std::optional<YQContentApi::RecordsLook> every;
  YQContentApi api;
  api.findPublishedRecords(match, [&](YQContentApi::RecordsLook look) { every.emplace(look); });
  ASSERT_TRUE(servicetest::waitFor([&] { return every.has_value(); }));
  ASSERT_TRUE(every->isFound()) << every->why();
  EXPECT_EQ(every->value(), (std::vector<std::string>{"13", "12"}));
  EXPECT_EQ(detailsRead(), (std::vector<std::string>{"/syw/v2/contents/15", "/syw/v2/contents/13",
                                                     "/syw/v2/contents/12"}))
      << "neither another text nor an earlier entry is read";

  // This look reads 15, which is another post, then 13, which is the record, and stops: two
  // details on top of the three before.
  EXPECT_EQ(find(match), (Found{true, "13"}));
  EXPECT_EQ(detailsRead().size(), 5u) << "the newest alone stops at the first that is it";

  // Only another post's: not there.
  auto other =
      YQPublishedRecordMatch::ofCall(*record, std::nullopt, std::vector<std::string>{"i7"});
  other.setEarlierIds({"11"});
  // All three candidates carry other pictures and every detail could be read, so "not there" is
  // certain here.
  EXPECT_EQ(find(other), (Found{true, std::nullopt}));

  // A detail that cannot be read may be the record: cannot tell, for the newest alone too.
  world.service.on("GET", "/syw/v2/contents/15", FakeAnswer::json({{"message", "busy"}}, 503));
  // Entry 13 would still match, but 15 is newer and unread, so 13 cannot be named as the newest
  // copy.
  EXPECT_EQ(find(match), (Found{false, std::nullopt}));
  EXPECT_EQ(find(other), (Found{false, std::nullopt}));
  // Even a 404 for the detail counts as unreadable and not as proof that the entry is some other
  // post.
  world.service.on("GET", "/syw/v2/contents/15", FakeAnswer::json({{"code", "NotFound"}}, 404));
  EXPECT_EQ(find(other), (Found{false, std::nullopt}));
}

}  // namespace

}  // namespace yq_published_record_match_test
