/*
 * Checks how offline records are built, keyed and stored, without any download. Each initialiser
 * turns a different source model into the same record type, with a key made of a source word and
 * the id and a fresh download state attached. The remaining tests take that state through its
 * field encoding, feed it missing or unusable numbers, and send a whole record through the
 * database and back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/YQDBManager.h"
#include "platform/base/Archiver.h"
#include "platform/testing/TestHome.h"
#include "player/YQPlayerModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "records/YQCourseContentModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "store/YQAttachmentModel.h"
#include "store/YQOfflineKeyManager.h"
#include "store/YQOfflineModel.h"

using Source = YQOfflineKeyManager::Source;
using Record = std::shared_ptr<YQOfflineModel>;

// The word keeps equal ids from different sources apart: "42" gives three different keys, so they
// can share one table.
TEST(YQOfflineKeyManagerTest, EachSourceHasItsOwnWord) {
  EXPECT_EQ(YQOfflineKeyManager::keyWithSource(Source::Content, "42"), "content42");
  EXPECT_EQ(YQOfflineKeyManager::keyWithSource(Source::Course, "42"), "course42");
  EXPECT_EQ(YQOfflineKeyManager::keyWithSource(Source::Player, "42"), "player42");
}

namespace {
// Every field has its own value, so an initialiser that mixes up two of them, such as the two
// covers, is caught. The radio_url here is what arrives in the record as audio_url.
YQContentModel content42() {
  YQContentModel content;
  content.content_id = "42";
  content.content_type = "3";
  content.title = "Brown Bear";
  content.cover = "http://img/c.jpg";
  content.cover_middle = "http://img/c-m.jpg";
  content.user_id = "u7";
  content.user_name = "Lily";
  content.is_mvs = "1";
  content.vid = "v9";
  content.resource_path = "/audio/bear";
  content.radio_url = "http://media/bear.mp3";
  return content;
}

// The fields an initialiser fills, in one row for comparison.
struct Filled {
  // The order matters: filled() and the expected rows below fill these by position, and as all
  // have the same type, a swap would compile without complaint.
  std::optional<std::string> content_id, content_type, cover, cover_middle, user_id, user_name,
      is_mvs, vid, resource_path, audio_url, title, key;
  bool operator==(const Filled&) const = default;
};
Filled filled(const YQOfflineModel& r) {
  return {r.content_id, r.content_type, r.cover,         r.cover_middle, r.user_id, r.user_name,
          r.is_mvs,     r.vid,          r.resource_path, r.audio_url,    r.title,   r.offline_key};
}
}  // namespace

TEST(YQOfflineModelTest, EachInitialiserFillsItsFieldsAndAFreshDownloadState) {
  YQCourseContentModel courseContent;
  courseContent.content_id = "42";
  courseContent.content_type = "2";
  courseContent.title = "Lesson";
  courseContent.cover = "c";
  courseContent.cover_middle = "cm";
  courseContent.user_id = "u";
  courseContent.user_name = "n";
  courseContent.is_mvs = "0";
  courseContent.vid = "v";
  courseContent.resource_path = "p";
  courseContent.radio_url = "r";

  // A section supplies no type, author or second cover. The record gets type "2" and is_mvs "0" as
  // fixed values, empty author fields, and the one cover in both cover fields.
  YQCourseSectionModel section;
  section.resource_id = "42";
  section.section_name = "Section 1";
  section.cover = "sc";
  section.vid = "sv";

  YQCourseResourceModel resource;
  resource.resource_id = "42";
  resource.resource_name = "Song";
  resource.resource_type = "3";
  resource.resource_cover = "rc";
  resource.audio_url = "http://media/song.mp3";

  YQPlayerModel item;
  item.content_id = "42";
  item.type = YQPlayerModel::Audio;
  item.title = "Player song";
  item.cover_url = "http://img/p.jpg";
  item.audio_url = "http://media/p.mp3";

  YQContentDetailModel detail;
  // Assigns only the base part of the detail, which is the part initWithContent reads. The
  // expected row is therefore the same as for plain content.
  static_cast<YQContentModel&>(detail) = content42();

  const std::string url = "http://media/x.mp4";
  struct Case {
    const char* name;
    // The sources are captured by reference and the record is made when the loop calls this, so a
    // failure in an initialiser appears under its own trace.
    std::function<Record()> make;
    Filled expected;
  };
  const std::vector<Case> cases = {
      {"content",
       [&] { return YQOfflineModel::initWithContent(content42(), url); },
       {"42", "3", "http://img/c.jpg", "http://img/c-m.jpg", "u7", "Lily", "1", "v9", "/audio/bear",
        "http://media/bear.mp3", "Brown Bear", "content42"}},
      {"content detail",
       [&] { return YQOfflineModel::initWithContent(detail, url); },
       {"42", "3", "http://img/c.jpg", "http://img/c-m.jpg", "u7", "Lily", "1", "v9", "/audio/bear",
        "http://media/bear.mp3", "Brown Bear", "content42"}},
      {"course content",
       [&] { return YQOfflineModel::initWithCourseContent(courseContent, url); },
       {"42", "2", "c", "cm", "u", "n", "0", "v", "p", "r", "Lesson", "content42"}},
      {"course section",
       [&] { return YQOfflineModel::initWithCourseSection(section, url); },
       {"42", "2", "sc", "sc", "", "", "0", "sv", "", "", "Section 1", "course42"}},
      {"course resource",
       [&] { return YQOfflineModel::initWithCourseResource(resource, url); },
       {"42", "3", "rc", "rc", "", "", "0", "", "", "http://media/song.mp3", "Song", "course42"}},
      {"player item",
       [&] { return YQOfflineModel::initWithPlayerModel(item, url); },
       {"42", "3", "http://img/p.jpg", "http://img/p.jpg", "", "", "", "", "", "http://media/p.mp3",
        "Player song", "player42"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = c.make();
    EXPECT_EQ(filled(*record), c.expected);
    EXPECT_FALSE(record->audio_lrc_url);
    ASSERT_TRUE(record->attach);
    // The download state carries the key as well, and it must match the record's own.
    EXPECT_EQ(record->attach->offline_key, record->offline_key);
    EXPECT_EQ(record->attach->remoteURL, url);
    EXPECT_EQ(record->attach->precent, 0);
    EXPECT_EQ(record->attach->taskIdentifier, -1);
    EXPECT_EQ(record->attach->offlineState, YQAttachmentModel::Waiting);
    EXPECT_FALSE(record->attach->localURL);
    EXPECT_FALSE(record->attach->resumeData);
  }
}

TEST(YQOfflineModelTest, PlayerItemOfAnotherKindOrWithoutAddressesGivesEmptyFields) {
  YQPlayerModel item;
  item.content_id = "5";
  // A type that is neither audio nor video gives an empty content_type, not an absent one. Missing
  // covers and audio address also become "", while a missing download address stays absent in
  // remoteURL.
  item.type = 7;
  auto record = YQOfflineModel::initWithPlayerModel(item, std::nullopt);
  EXPECT_EQ(record->content_type, "");
  EXPECT_EQ(record->cover, "");
  EXPECT_EQ(record->cover_middle, "");
  EXPECT_EQ(record->audio_url, "");
  EXPECT_FALSE(record->attach->remoteURL);

  item.type = YQPlayerModel::Video;
  EXPECT_EQ(YQOfflineModel::initWithPlayerModel(item, std::nullopt)->content_type, "2");
}

TEST(YQAttachmentModelTest, ArchiveKeepsEveryFieldAndMissingIntegersReadZero) {
  YQAttachmentModel attach;
  attach.offline_key = "content1";
  attach.remoteURL = "http://media/a.mp3";
  // The length is given because the data begins with a zero byte: built from the literal alone,
  // the string would be empty. The 8 counts two control bytes and the six letters.
  attach.resumeData = std::string("\0\x01resume", 8);
  attach.localURL = "/docs/download/content1.mp3";
  attach.precent = 45;
  attach.taskIdentifier = 12;
  attach.offlineState = YQAttachmentModel::Paused;

  YQAttachmentModel back;
  back.decodeFields(attach.encodeFields());
  EXPECT_EQ(back.encodeFields(), attach.encodeFields());
  // Checked directly as well, because a field that encodeFields left out would be missing on both
  // sides of the comparison above and pass unnoticed.
  EXPECT_EQ(back.resumeData, attach.resumeData);
  EXPECT_EQ(back.precent, 45);
  EXPECT_EQ(back.taskIdentifier, 12);

  // Missing integers read as 0, so a lost taskIdentifier does not come back as the -1 of a record
  // without a transfer. A missing string stays absent.
  auto fields = attach.encodeFields();
  fields.erase("taskIdentifier");
  fields.erase("offlineState");
  fields.erase("localURL");
  YQAttachmentModel partial;
  partial.decodeFields(fields);
  EXPECT_EQ(partial.taskIdentifier, 0);
  EXPECT_EQ(partial.offlineState, 0);
  EXPECT_FALSE(partial.localURL);
  EXPECT_EQ(partial.remoteURL, attach.remoteURL);
}

TEST(YQAttachmentModelTest, StoredNumbersOutOfRangeOrOfAnotherKindReadAsAbsent) {
  struct Case {
    nlohmann::json value;
    std::optional<std::int64_t> read;
  };
  // Numbers beyond the signed 64-bit range, strings and null count as absent. The largest unsigned
  // value is above that range and must not wrap to -1. A fraction is cut, not rounded: 50.9 reads
  // as 50.
  const std::vector<Case> cases = {
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {"50", std::nullopt},
      {nullptr, std::nullopt},
      {18446744073709551615ULL, std::nullopt},
      {50.9, 50},
  };
  for (const auto& c : cases) {
    YQAttachmentModel attach;
    attach.decodeFields({{"offline_key", "k"},
                         {"precent", c.value},
                         {"taskIdentifier", c.value},
                         {"offlineState", c.value}});
    EXPECT_EQ(attach.precent, c.read) << c.value.dump();
    // Only precent can be absent. The other two are plain integers, so the same unusable input
    // leaves them at 0, and the key beside them is still read.
    EXPECT_EQ(attach.taskIdentifier, c.read.value_or(0)) << c.value.dump();
    EXPECT_EQ(attach.offlineState, c.read.value_or(0)) << c.value.dump();
    EXPECT_EQ(attach.offline_key, "k");
  }
}

TEST(YQOfflineModelTest, RecordWithItsDownloadStateSurvivesTheDatabase) {
  platform::testing::TestHome home;
  auto record = YQOfflineModel::initWithContent(content42(), std::string("http://media/a.mp3"));
  record->attach->precent = 100;
  record->attach->offlineState = YQAttachmentModel::AudioComplete;
  record->attach->localURL = "/x/download/content42.mp3";
  ASSERT_TRUE(YQDBManager::manager().insertObject(record, "content42", "YQOfflineManager"));

  auto rows =
      YQDBManager::manager().objectForKey("content42", "YQOfflineManager").valueOrEvenIfUnknown({});
  ASSERT_EQ(rows.size(), 1u);
  // The row is asked for as a given type, and the result is checked before use because a row need
  // not hold such a record.
  auto back = rows[0].record<YQOfflineModel>();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(*record));
  ASSERT_TRUE(back->attach);
  // The download state is compared through its encoded fields, which shows that the nested object
  // was stored with the record.
  EXPECT_EQ(back->attach->encodeFields(), record->attach->encodeFields());

  // A copy owns its download state.
  auto copy = back->deepCopy();
  // Only the copy changes here. The source keeps its state, so the two do not share one
  // attachment, and isEqual turning false shows that it takes the download state into account.
  copy->attach->offlineState = YQAttachmentModel::Paused;
  EXPECT_EQ(back->attach->offlineState, YQAttachmentModel::AudioComplete);
  EXPECT_FALSE(copy->isEqual(*back));
}
