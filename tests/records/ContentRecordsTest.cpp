/*
 * Checks how content, content detail, comment and user article records are mapped from service
 * answers, and how they behave once built. Detail extends the content record, so several tests map
 * the same input through both types to show which rules are inherited and which are replaced.
 * Failures come in two strengths: a wrong type in a checked field rejects the whole record, while
 * a bad picture list or an unreadable count leaves that field empty. Archiving and equality are
 * tested on the mapped records, including values set after mapping.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "records/YQUserArticleModel.h"

using nlohmann::json;

namespace {

class ContentRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

// Passes the result through unchecked, so a test can expect either a record or a failed mapping. A
// null result must not be dereferenced.
std::shared_ptr<YQContentModel> content(const json& object) {
  return YQContentModel::fromJSON(object);
}

}  // namespace

TEST_F(ContentRecordsTest, ScreenNumberOfTheContentType) {
  struct Case {
    json type;  // null: the key is left out
    int expected;
  };
  // The screen number is not the type's own number: "2" gives 4 and "4" gives 2. Whatever is not
  // recognised falls back to 2, including "6", an empty text and a missing key. Text is not
  // trimmed, so " 5" gives 2 although "5" gives 0.
  const std::vector<Case> cases = {{"1", 1}, {"2", 4}, {"3", 3},   {"4", 2},  {"5", 0},
                                   {"6", 2}, {"", 2},  {" \n", 2}, {" 5", 2}, {nullptr, 2}};
  for (const auto& c : cases) {
    json object = json::object();
    // Null in the table stands for a missing key; a key that is present with a null value is
    // checked separately after the loop.
    if (!c.type.is_null()) object["content_type"] = c.type;
    auto record = content(object);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->contentType(), c.expected) << c.type.dump();
  }
  EXPECT_EQ(content({{"content_type", nullptr}})->contentType(), 2);
  EXPECT_FALSE(content({{"content_type", 5}}));  // type check

  auto detail = YQContentDetailModel::fromJSON({{"content_type", "2"}});
  EXPECT_EQ(detail->contentType(), 4);
  // Worked out on every read, never stored.
  auto record = content({{"content_type", "3"}});
  EXPECT_EQ(record->archivedData().find("contentType"), std::string::npos);
  // Changing the stored text is enough for the next call to answer 0 instead of 3, with no new
  // mapping.
  record->content_type = "5";
  EXPECT_EQ(record->contentType(), 0);
}

TEST_F(ContentRecordsTest, CountsNumbersAndTheirTexts) {
  // The count accepts a number or its text. A text that is no number leaves the count empty but
  // keeps the record.
  EXPECT_EQ(content({{"comment_count", "12"}})->comment_count, 12);
  EXPECT_EQ(content({{"comment_count", 12}})->comment_count, 12);
  auto unreadable = content({{"comment_count", "many"}});
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->comment_count);

  // The same key follows opposite rules in two records. Content wants a number and fails on "12",
  // while a user article keeps text and turns 12 into "12".
  EXPECT_EQ(content({{"praise", 12}})->praise, 12);
  EXPECT_FALSE(content({{"praise", "12"}}));
  EXPECT_EQ(YQUserArticleModel::fromJSON({{"praise", "12"}})->praise, "12");
  EXPECT_EQ(YQUserArticleModel::fromJSON({{"praise", 12}})->praise, "12");
  EXPECT_EQ(YQUserArticleModel::fromJSON({{"check_status", -1}})->check_status, "-1");

  EXPECT_EQ(YQContentModel::numberFromValue("7"), 7);
  EXPECT_FALSE(YQContentModel::numberFromValue("seven"));
  EXPECT_FALSE(YQContentModel::numberFromValue(nullptr));
}

TEST_F(ContentRecordsTest, PicturesThatFailLeaveTheListEmpty) {
  std::vector<std::string> lines;
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });

  // A value that is no list is dropped silently, which is why no log line is expected here.
  auto notAList = content({{"images", "1.jpg"}, {"title", "t"}});
  ASSERT_TRUE(notAList);
  EXPECT_TRUE(notAList->images.empty());
  EXPECT_TRUE(lines.empty());

  // The second picture has a number as its address. That empties the whole list, the valid first
  // picture included, but the title survives. The log names the type and the field at fault.
  auto badPicture = content(json::parse(R"({"title": "t", "images": [
      {"image_id": "1", "image_url": "https://img.example.com/1.jpg"},
      {"image_id": "2", "image_url": 2}]})"));
  ASSERT_TRUE(badPicture);
  EXPECT_EQ(badPicture->title, "t");
  EXPECT_TRUE(badPicture->images.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("YQContentImageModel.image_url"), std::string::npos) << lines[0];
}

TEST_F(ContentRecordsTest, DetailExtendsTheContentTable) {
  // The detail replaces the inherited isbn_id entry with one that turns numbers into text, so the
  // same answer fails as content and maps as detail. All thirteen digits must come through
  // unchanged.
  EXPECT_FALSE(content({{"isbn_id", 9780805047905}}));
  auto detail = YQContentDetailModel::fromJSON({{"isbn_id", 9780805047905}});
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->isbn_id, "9780805047905");

  EXPECT_EQ(YQContentDetailModel::fromJSON({{"book_url", "https://b.example/1"}})->bookUrl,
            "https://b.example/1");
  // The field's own name is not accepted as a key; bookUrl is filled from book_url.
  EXPECT_FALSE(YQContentDetailModel::fromJSON({{"bookUrl", "https://b.example/1"}})->bookUrl);

  // The base fields come first, in their order, with the inherited entry replaced in place.
  const auto& base = YQContentModel::declaration().fields();
  const auto& fields = YQContentDetailModel::declaration().fields();
  // The detail adds nine entries of its own. The replaced isbn_id keeps its inherited position and
  // is not counted again, so adding or removing a detail field means changing this number.
  ASSERT_EQ(fields.size(), base.size() + 9);
  for (std::size_t i = 0; i < base.size(); ++i) EXPECT_EQ(fields[i].name(), base[i].name());
  EXPECT_EQ(fields[base.size()].name(), "content");
  EXPECT_EQ(fields.back().name(), "praised_user");
  // The base type keeps its own conversion.
  EXPECT_FALSE(content({{"isbn_id", 1}}));
}

TEST_F(ContentRecordsTest, DetailAndContentWithTheSameValuesDiffer) {
  const json answer = recordFixture("YQContentModel");
  auto plain = YQContentModel::fromJSON(answer);
  auto detail = YQContentDetailModel::fromJSON(answer);
  ASSERT_TRUE(plain);
  ASSERT_TRUE(detail);
  // Equality takes the record type into account and must be refused from both sides, even though
  // both records were filled from one answer.
  EXPECT_FALSE(plain->isEqual(*detail));
  EXPECT_FALSE(detail->isEqual(*plain));
  auto restored = YQContentModel::fromArchive(detail->archivedData());
  ASSERT_TRUE(restored);  // a detail restores as itself, also through its base type
  // Comparing addresses works because declaration() hands back the same object for a type each
  // time, which makes it usable as the type's identity.
  EXPECT_EQ(&restored->recordType(), &YQContentDetailModel::declaration());
  EXPECT_TRUE(restored->isEqual(*detail));
}

TEST_F(ContentRecordsTest, VideoInfoKeyPaths) {
  auto absent = content(json::object());
  EXPECT_TRUE(absent->video_play_url.is_null());
  EXPECT_FALSE(absent->video_width);
  EXPECT_FALSE(absent->video_height);

  // A null parent object is not treated like a missing one: width and height become the text
  // "(null)", where above they stayed empty. The play addresses are null JSON in both cases.
  auto null = content({{"mvs_video_info", nullptr}});
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->video_play_url.is_null());
  EXPECT_EQ(null->video_width, "(null)");
  EXPECT_EQ(null->video_height, "(null)");

  auto full = content(json::parse(
      R"({"mvs_video_info": {"video_width": 720, "video_height": "1280",
          "video_play_url": {"f10": "https://v.example/10.mp4"}}})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->video_width, "720");
  EXPECT_EQ(full->video_height, "1280");
  EXPECT_EQ(full->video_play_url["f10"], "https://v.example/10.mp4");

  // A parent that is neither an object nor null fails the record, even an empty list. The play
  // addresses must be an object too, so a single address given as text is refused.
  EXPECT_FALSE(content({{"mvs_video_info", "none"}}));
  EXPECT_FALSE(content({{"mvs_video_info", 0}}));
  EXPECT_FALSE(content({{"mvs_video_info", json::array()}}));
  EXPECT_FALSE(content({{"mvs_video_info", {{"video_play_url", "https://v.example/1.mp4"}}}}));
}

TEST_F(ContentRecordsTest, LocalFieldsArchiveAndCount) {
  auto a = content(recordFixture("YQContentModel"));
  ASSERT_TRUE(a);
  // These values are set by hand after mapping, and they must survive the archive like mapped
  // ones.
  a->video_url = "video/diary/201703/1.mp4";
  a->durationFormat = "00:31";
  a->showAllSummary = true;
  auto back = YQContentModel::fromArchive(a->archivedData());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->video_url, "video/diary/201703/1.mp4");
  EXPECT_EQ(back->durationFormat, "00:31");
  EXPECT_TRUE(back->showAllSummary);
  EXPECT_TRUE(back->isEqual(*a));
  // Flipping this one flag breaks equality, so it is part of the comparison.
  back->showAllSummary = false;
  EXPECT_FALSE(back->isEqual(*a));
}

TEST_F(ContentRecordsTest, CommentAgeAndTexts) {
  auto comment = YQCommentModel::fromJSON(recordFixture("YQCommentModel"));
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->babyAge, "3");
  EXPECT_EQ(comment->comment_id, "77");
  EXPECT_EQ(comment->user_id, "1002");
  EXPECT_EQ(comment->to_comment_id, "76");
  // A comment does not read its age from the age key, whereas content does, as the last check of
  // this test shows.
  EXPECT_FALSE(YQCommentModel::fromJSON({{"age", 3}})->babyAge);
  EXPECT_FALSE(YQCommentModel::fromJSON({{"to_comment_id", 76}}));  // type check

  // A comment the screen fills itself, as it goes to the service.
  YQCommentModel reply;
  reply.user_id = "1001";
  reply.content_id = "5001";
  reply.content = "谢谢";
  reply.to_comment_id = "77";
  reply.to_user_id = "1002";
  // Most of the reply was never set, so equality here also requires that empty fields come back
  // empty.
  EXPECT_TRUE(YQCommentModel::fromArchive(reply.archivedData())->isEqual(reply));

  EXPECT_EQ(content({{"age", 4}})->babyAge, "4");
}
