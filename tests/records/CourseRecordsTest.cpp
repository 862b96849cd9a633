/*
 * Covers the records of a course and its parts: sections, resources, missions and attachments,
 * plus channels. Answers come either from a named fixture or from a small inline object holding
 * just the key under test. The tests pin down how each field treats numbers, texts, null and
 * missing keys, since neighbouring records disagree on these. They also fix which fields decide
 * that two courses or two resources are the same, and which bad nested values empty a field rather
 * than reject the record.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/YQChannelModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"

using nlohmann::json;

namespace {

class CourseRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

// For answers that are expected to map. A failure is reported together with the answer, but EXPECT
// does not stop the test, so the pointer is still returned.
std::shared_ptr<YQOfferCourseModel> course(const json& object) {
  auto record = YQOfferCourseModel::fromJSON(object);
  EXPECT_TRUE(record) << object.dump();
  return record;
}

// Makes no check of its own, because some tests expect the mapping to fail and need the null
// result.
std::shared_ptr<YQCourseResourceModel> resource(const json& object) {
  return YQCourseResourceModel::fromJSON(object);
}

}  // namespace

TEST_F(CourseRecordsTest, CourseNumbersAndTexts) {
  auto full = course(recordFixture("YQOfferCourseModel"));
  EXPECT_EQ(full->course_id, "12");
  EXPECT_EQ(full->isbn_id, "9780805047905");
  EXPECT_EQ(full->content_count, 6);
  EXPECT_EQ(full->section_count, 5);
  EXPECT_EQ(full->completed_content_count, 2);
  EXPECT_EQ(full->next_course_interval, 3600);
  ASSERT_EQ(full->missions.size(), 1u);
  EXPECT_EQ(full->missions[0]->type, "2");
  EXPECT_EQ(full->missions[0]->name, "录一段朗读视频");
  // The fixture's single mission has the two flags set differently, so mixing them up would be
  // noticed.
  EXPECT_TRUE(full->missions[0]->is_enforce);
  EXPECT_FALSE(full->missions[0]->is_completed);
  ASSERT_EQ(full->attachments.size(), 1u);
  EXPECT_EQ(full->attachments[0]->url, "https://m.example.com/att/5");

  // Conversion runs both ways: an id sent as 7 is kept as "7", and a count sent as "5" is kept as
  // 5.
  EXPECT_EQ(course({{"course_id", 7}})->course_id, "7");
  EXPECT_EQ(course({{"section_count", "5"}})->section_count, 5);
  // A null interval stays empty rather than becoming 0, so an unknown interval can be told apart
  // from one of zero seconds.
  EXPECT_FALSE(course({{"next_course_interval", nullptr}})->next_course_interval);
  EXPECT_EQ(YQOfferCourseModel::numberFromValue("5"), 5);
  EXPECT_FALSE(YQOfferCourseModel::numberFromValue(json::object()));
}

TEST_F(CourseRecordsTest, MissionsThatFailLeaveNoMissions) {
  std::vector<std::string> lines;
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });

  // Null and plain text are no lists; both give no missions and write nothing to the log.
  EXPECT_TRUE(course({{"missions", nullptr}})->missions.empty());
  EXPECT_TRUE(course({{"missions", "none"}})->missions.empty());
  EXPECT_TRUE(lines.empty());

  // The second mission's name is a number, which discards the first mission as well. The course
  // itself still maps and keeps its name, and one log line reports the failed list.
  auto malformed = course(json::parse(R"({"course_name": "c", "missions": [
      {"mission_id": 1, "mission_name": "ok"}, {"mission_id": 2, "mission_name": 5}]})"));
  EXPECT_EQ(malformed->course_name, "c");
  EXPECT_TRUE(malformed->missions.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("record list of YQCourseMissionModel"), std::string::npos) << lines[0];
}

TEST_F(CourseRecordsTest, CoursesAreTheSameByIdAndName) {
  auto a = course({{"course_id", 1}, {"course_name", "Brown Bear"}, {"section_count", 3}});
  // The id is sent as text here and as a number above; both are stored as "1", so they match. The
  // differing section counts play no part in equality or in the hash.
  auto b = course({{"course_id", "1"}, {"course_name", "Brown Bear"}, {"section_count", 5}});
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(*course({{"course_id", 1}, {"course_name", "Other"}})));
  // With the name missing, an equal id is not enough. Such a course is equal to itself and to no
  // other, even one built from the same answer.
  auto noName = course({{"course_id", 1}});
  EXPECT_FALSE(noName->isEqual(*course({{"course_id", 1}})));
  EXPECT_TRUE(noName->isEqual(*noName));
  YQOfferCourseModel card;  // the empty default card
  EXPECT_FALSE(card.isEqual(YQOfferCourseModel()));
}

TEST_F(CourseRecordsTest, SectionFlagsAreWholeNumbers) {
  // Each form must end as exactly 1. The fraction is cut, so 1.9 gives 1 and not 2.
  for (const json& value : {json("1"), json(1), json(true), json(1.9)}) {
    auto section = YQCourseSectionModel::fromJSON({{"is_practice", value}});
    ASSERT_TRUE(section);
    EXPECT_EQ(section->is_practice, 1) << value.dump();
  }
  // Null becomes 0, while a missing key leaves the flag empty, so the two can be told apart.
  EXPECT_EQ(YQCourseSectionModel::fromJSON({{"is_practice", nullptr}})->is_practice, 0);
  EXPECT_FALSE(YQCourseSectionModel::fromJSON(json::object())->is_practice);
  EXPECT_EQ(YQCourseSectionModel::fromJSON({{"section_id", 101}})->section_id, "101");
}

TEST_F(CourseRecordsTest, SectionVideoAddressesByDefinition) {
  auto full = YQCourseSectionModel::fromJSON(recordFixture("YQCourseSectionModel"));
  ASSERT_TRUE(full);
  // Each definition has a field of its own, taken from the matching key two levels down in
  // mvs_video_info.
  EXPECT_EQ(full->video_play_url_f0, "https://v.example.com/0.mp4");
  EXPECT_EQ(full->video_play_url_f30, "https://v.example.com/30.mp4");
  // Converted to JSON so that the names and their order are compared in one step.
  EXPECT_EQ(json(full->resource_sort), json::parse(R"(["video", "audio", "practice"])"));

  auto partial = YQCourseSectionModel::fromJSON(json::parse(
      R"({"mvs_video_info": {"video_play_url": {"f10": "https://v.example/10.mp4"}}})"));
  ASSERT_TRUE(partial);
  // Definitions are independent: f10 is filled although f20 is missing from the answer.
  EXPECT_EQ(partial->video_play_url_f10, "https://v.example/10.mp4");
  EXPECT_FALSE(partial->video_play_url_f20);

  // Null at either level of the path simply leaves the addresses empty.
  EXPECT_FALSE(YQCourseSectionModel::fromJSON({{"mvs_video_info", nullptr}})->video_play_url_f0);
  EXPECT_FALSE(YQCourseSectionModel::fromJSON({{"mvs_video_info", {{"video_play_url", nullptr}}}})
                   ->video_play_url_f0);
  // Any other value that is no object fails the section, whether it replaces the outer or the
  // inner level. An address that is a number fails it too.
  EXPECT_FALSE(YQCourseSectionModel::fromJSON({{"mvs_video_info", "none"}}));
  EXPECT_FALSE(YQCourseSectionModel::fromJSON({{"mvs_video_info", json::array()}}));
  EXPECT_FALSE(
      YQCourseSectionModel::fromJSON({{"mvs_video_info", {{"video_play_url", "https://v/1"}}}}));
  EXPECT_FALSE(YQCourseSectionModel::fromJSON(
      json::parse(R"({"mvs_video_info": {"video_play_url": {"f0": 5}}})")));
}

TEST_F(CourseRecordsTest, ResourceVisibilityAndAddresses) {
  // Null means visible here, unlike the section flag, where null gives 0. A missing key still
  // leaves the field empty, so code reading it has three outcomes to handle: 1, 0 and no value.
  EXPECT_EQ(resource({{"is_visible", nullptr}})->is_visible, 1);
  EXPECT_EQ(resource({{"is_visible", "0"}})->is_visible, 0);
  EXPECT_EQ(resource({{"is_visible", 0}})->is_visible, 0);
  EXPECT_FALSE(resource(json::object())->is_visible);
  EXPECT_EQ(resource({{"resource_type", 3}})->resource_type, "3");

  auto textUrls = resource({{"mvs_video_info", {{"video_play_url", "https://v/1"}}}});
  ASSERT_TRUE(textUrls);  // object only: a text is dropped, the record still maps
  EXPECT_TRUE(textUrls->video_play_url.is_null());
  auto urls = resource(recordFixture("YQCourseResourceModel"));
  EXPECT_EQ(urls->video_play_url, json::parse(R"({"f10": "https://v.example.com/r9.mp4"})"));
  // The leniency applies to the play addresses alone; a number in place of their parent object
  // still fails the resource.
  EXPECT_FALSE(resource({{"mvs_video_info", 5}}));
}

TEST_F(CourseRecordsTest, ResourcesAreTheSameById) {
  auto a = resource({{"resource_id", "r1"}, {"resource_name", "one"}});
  auto b = resource({{"resource_id", "r1"}, {"resource_name", "two"}});
  // The id alone decides, so two names for "r1" make no difference to equality or hash.
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(*resource({{"resource_id", "r2"}})));
  auto anonymous = resource({{"resource_name", "one"}});
  EXPECT_TRUE(anonymous->isEqual(*anonymous));
  // Without an id there is nothing to match on, and equal names do not help. The record is equal
  // to itself alone.
  EXPECT_FALSE(anonymous->isEqual(*resource({{"resource_name", "one"}})));
  EXPECT_FALSE(a->isEqual(*anonymous));
}

TEST_F(CourseRecordsTest, MissionTruthValues) {
  // Texts and numbers are both read as truth values.
  for (const json& value : {json("1"), json("true"), json(1), json(true)}) {
    auto mission = YQCourseMissionModel::fromJSON({{"is_enforce", value}});
    ASSERT_TRUE(mission);
    EXPECT_TRUE(mission->is_enforce) << value.dump();
  }
  // The text "false" really counts as false, rather than as true for being non-empty. Null counts
  // as false as well.
  for (const json& value : {json("0"), json(nullptr), json(0), json("false")}) {
    EXPECT_FALSE(YQCourseMissionModel::fromJSON({{"is_enforce", value}})->is_enforce)
        << value.dump();
  }
  auto mission = YQCourseMissionModel::fromJSON({{"mission_type", -1}, {"mission_id", 4}});
  // The type is kept as text with its sign, so -1 becomes "-1".
  EXPECT_EQ(mission->type, "-1");
  EXPECT_EQ(mission->mission_id, "4");
}

TEST_F(CourseRecordsTest, AttachmentAddresses) {
  auto full = YQCourseAttachmentModel::fromJSON(recordFixture("YQCourseAttachmentModel"));
  ASSERT_TRUE(full);
  // The query part of the address has to survive the mapping.
  EXPECT_EQ(full->url, "https://m.example.com/att/6?from=app");
  EXPECT_EQ(full->cover, "http://img.example.com/att6.jpg");
  EXPECT_EQ(full->type, "2");
  // Neither address has a scheme: one is a bare path, the other starts with a host name. Both
  // fields stay empty, but the attachment still maps.
  auto relative = YQCourseAttachmentModel::fromJSON(
      {{"attachment_url", "/att/6"}, {"attachment_cover", "img.example.com/a.jpg"}});
  ASSERT_TRUE(relative);
  EXPECT_FALSE(relative->url);
  EXPECT_FALSE(relative->cover);
}

TEST_F(CourseRecordsTest, ChannelTexts) {
  auto channel = YQChannelModel::fromJSON(recordFixture("YQChannelModel"));
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->is_booksheet, "0");
  // A channel id must arrive as text; a number is not converted as a course id is, and fails the
  // channel.
  EXPECT_FALSE(YQChannelModel::fromJSON({{"channel_id", 3}}));
}
