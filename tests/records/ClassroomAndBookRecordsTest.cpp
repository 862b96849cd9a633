/*
 * Checks how the classroom, course and bookshelf records are read from JSON, compared, copied and
 * archived. The typed tests run the same two checks on eleven record types: each type maps its own
 * example from fullAnswer, found by the name in its declaration, and its declared fields are then
 * walked one by one. The remaining tests feed answers to single records to fix the odd cases:
 * values of the wrong kind, null against a missing key, objects in place of lists, and which
 * fields decide equality. Two of them install a log sink, which is shared state, and take it out
 * at their end.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/YQArticleOfBookModel.h"
#include "records/YQBookOfBookshelfModel.h"
#include "records/YQBookOfChannelModel.h"
#include "records/YQChannelTheoryCourseModel.h"
#include "records/YQChannelTheoryModel.h"
#include "records/YQCourseContentModel.h"
#include "records/YQCourseMapCourseModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseModel.h"
#include "records/YQCourseReportModel.h"
#include "records/YQCourseTestModel.h"
#include "records/YQCourseTestSelectOfImageOptionModel.h"

using nlohmann::json;

namespace {

// A full example answer of each record type: every mapped field has a value.
const json& fullAnswer(const std::string& type) {
  // Built once, on the first call, and kept for the whole run, so the returned reference stays
  // valid and the tests share it. The outer key has to equal the name the type declares.
  static const std::map<std::string, json> answers = {
      {"YQCourseMapModel", json::parse(R"({
          "channel_id": 3, "channel_name": "启蒙", "channel_icon": "https://img.example/c.png",
          "background_img": "https://img.example/bg.png?w=750&h=1334",
          "channel_theory_name": "理论", "channel_theory_icon": "https://img.example/t.png",
          "icon_coordinate": [360.9, 390.2], "current_course_id": 12,
          "current_course_stage": 2, "next_course_id": "13",
          "courses": [{"course_id": 12, "course_name": "Brown Bear"}]})")},
      {"YQCourseMapCourseModel", json::parse(R"({
          "course_number": 1, "course_id": 105, "course_name": "Brown Bear",
          "course_icon": "https://img.example/i.png?x=1", "icon_coordinate": [120, 340],
          "background_img": "https://img.example/b.png?w=750&h=900", "section_count": "3",
          "completed_section_count": 1, "is_open": 1,
          "missions": [{"mission_id": 1, "mission_type": 2, "mission_name": "录音",
                        "is_enforce": 1, "is_completed": 0}],
          "attachments": [{"attachment_id": 2, "attachment_type": 1, "attachment_name": "附件",
                           "attachment_url": "https://m.example/a", "attachment_cover":
                           "https://m.example/a.png"}]})")},
      {"YQCourseTestModel", json::parse(R"({
          "practice_id": "p1", "practice_name": "跟读", "practice_type": "2",
          "dialogues": [{"dialogue_id": "d1", "vid": "v1", "cover": "https://img/c.png",
                         "f30": "https://v/30.mp4",
                         "options": [{"sentence": "Hello", "audio": "https://a/h.mp3",
                                      "trigger_second": 3.5}]}],
          "images": [{"isc_id": "i1", "question": "Which?", "question_audio": "https://a/q.mp3",
                      "right_audio": "https://a/r.mp3", "wrong_audio": "https://a/w.mp3",
                      "right_options": "2",
                      "options": [{"image": "https://img/1.png", "sentence": "cat",
                                   "audio": "https://a/1.mp3", "is_right": 1}]}],
          "image": [{"isc_id": "i2", "image": "https://img/p.png",
                     "right_audio": "https://a/r.mp3", "wrong_audio": "https://a/w.mp3",
                     "options": [{"question": "Where?", "question_audio": "https://a/q.mp3",
                                  "answer": "Here", "answer_audio": "https://a/a.mp3",
                                  "coordinate_path": [[10, 20], [30, 40], [50, 60]]}]}],
          "repeat": [{"cover": "https://img/r.png", "sentence": "Brown bear",
                      "audio": "https://a/b.mp3"}]})")},
      {"YQCourseReportModel", json::parse(R"({
          "score": 87.9, "audio_duration": "3分钟", "video_duration": "5分钟",
          "reports": [{"sentence": "Brown bear, brown bear"}], "is_completed": "1"})")},
      {"YQChannelTheoryModel", json::parse(R"({
          "channel_id": 7, "channel_name": "启蒙", "introduce": "介绍",
          "mvs_video_info": {"video_play_url": {"f10": "https://v.example/10.mp4"},
                             "video_cover": "https://img.example/v.png"},
          "booklist_name": "书单", "booklist_url": "https://m.example/list",
          "booklist_cover": "https://img.example/l.png", "share_url": "https://m.example/s"})")},
      {"YQChannelTheoryCourseModel", json::parse(R"({
          "course_number": 3, "course_id": 12, "course_name": "Brown Bear",
          "introduce": "介绍", "introduce_img": "https://img.example/i.png?w=400&h=300",
          "course_stage": 3})")},
      {"YQBookOfChannelModel", json::parse(R"({
          "channel_id": "7", "isbn_id": "9780805047905", "is_recommend": 1,
          "bookname": "Brown Bear", "goods_img_thumb": "https://img.example/g.png",
          "is_read": 0, "is_locked": 1})")},
      {"YQCourseModel", json::parse(R"({
          "baby_channel": {"channel_id": 12, "channel_name": "启蒙",
                           "sub_channels": [{"channel_id": "s1"}]},
          "current_course": {"course_id": 1, "course_name": "a"},
          "pre_courses": [{"course_id": 0, "course_name": "z"}],
          "next_course": {"course_id": 2, "course_name": "b"}})")},
      {"YQCourseContentModel", json::parse(R"({
          "content_id": "c1", "title": "视频", "summary": "简介", "cover": "https://img/c.png",
          "cover_middle": "https://img/m.png", "user_id": 5021, "content_type": "2",
          "is_mvs": 0, "vid": "v9", "resource_path": "/video/1.mp4",
          "mvs_video_info": {"video_play_url": {"f0": "https://v/0.mp4"}},
          "radio_url": "https://a/1.mp3", "radio_img": "https://img/r.png",
          "radio_lyric": "https://a/1.lrc", "radio_duration": "03:00", "user_name": "妈妈",
          "share_url": "https://m/s?id=c1", "isbn_id": 9787, "bookname": "Brown Bear",
          "is_visible": "1", "is_read": "0"})")},
      {"YQArticleOfBookModel", json::parse(R"({
          "content_id": "c1", "content_type": "4", "user_id": "u1", "user_name": "妈妈",
          "title": "读后感", "summary": "好书", "cover_middle": "https://img/m.png",
          "cover_thumb": "https://img/t.png", "put_time": "2016-05-01", "praise": 3,
          "click": 10, "is_visible": 0})")},
      {"YQBookOfBookshelfModel", json::parse(R"({
          "shelf_id": 1, "goods_id": 25, "goods_name": "一套书", "isbn_id": 9787,
          "bookname": "Brown Bear", "book_brief": "简介",
          "bookshelf_img": "https://img/b.png?w=300&h=400", "author_name": "作者",
          "drawer_name": "画家", "is_added": 1, "is_read": 0, "is_group": "1", "is_locked": 1,
          "created_at": "2016-05-01", "shop_url": "https://shop/1", "share_url": "https://m/b",
          "is_content": 1, "is_video": 2, "is_audio": 1, "is_course": 1,
          "books": [{"goods_id": 26}, {"goods_id": 27}, {"goods_id": 28}]})")},
  };
  // A type with no entry makes at() throw, so adding one to Types below needs an example here as
  // well.
  return answers.at(type);
}

template <class T>
class ClassroomAndBookRecordTypes : public ::testing::Test {
 protected:
  // Uses EXPECT because an ASSERT can only stand in a function returning void. A failed mapping is
  // reported with the mapper's error and returned as null, so each test asserts on the result
  // itself.
  std::shared_ptr<T> mapFull() {
    std::string error;
    auto record = T::fromJSON(fullAnswer(T::declaration().name()), &error);
    EXPECT_TRUE(record) << error;
    return record;
  }
  platform::testing::TestHome home;
};

using Types = ::testing::Types<YQCourseMapModel, YQCourseMapCourseModel, YQCourseTestModel,
                               YQCourseReportModel, YQChannelTheoryModel,
                               YQChannelTheoryCourseModel, YQBookOfChannelModel, YQCourseModel,
                               YQCourseContentModel, YQArticleOfBookModel, YQBookOfBookshelfModel>;
TYPED_TEST_SUITE(ClassroomAndBookRecordTypes, Types);

TYPED_TEST(ClassroomAndBookRecordTypes, FullAnswerFillsEveryMappedField) {
  auto record = this->mapFull();
  ASSERT_TRUE(record);
  // Ties the examples to the declarations: a newly mapped field fails here until the type's
  // example gives it a value. Fields that are not mapped are passed over.
  for (const auto& field : TypeParam::declaration().fields()) {
    if (field.isMapped()) {
      EXPECT_TRUE(field.hasValue(*record)) << field.name();
    }
  }
}

TYPED_TEST(ClassroomAndBookRecordTypes, ArchiveAndCopyKeepEveryField) {
  auto record = this->mapFull();
  ASSERT_TRUE(record);
  auto back = TypeParam::fromArchive(record->archivedData());
  ASSERT_TRUE(back);
  auto copy = record->copy();
  // Goes field by field because isEqual can be too coarse for this: course nodes, for one, are
  // equal by id and name whatever their section counts, so a count lost in the archive or the copy
  // would go unnoticed.
  for (const auto& field : TypeParam::declaration().fields()) {
    EXPECT_TRUE(field.equal(*back, *record)) << field.name();
    EXPECT_TRUE(field.equal(*copy, *record)) << field.name();
  }
  EXPECT_TRUE(back->isEqual(*record));
  EXPECT_EQ(back->hash(), record->hash());
  auto list = TypeParam::listFromJSON(json::array({fullAnswer(TypeParam::declaration().name())}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 1u);
}

class ClassroomAndBookRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

}  // namespace

TEST_F(ClassroomAndBookRecordsTest, CourseMapPointsCountsAndAddresses) {
  using P = records::Point;
  // A point needs a list of exactly two entries. Fractions are cut toward zero, so 120.7 gives 120
  // and -3.5 gives -3, and a text is read for its leading number, so "7px" gives 7. Three entries,
  // a plain text or null give (0, 0) without refusing the course.
  const std::vector<std::pair<json, P>> points = {
      {json::array({120, 340}), {120, 340}},
      {json::array({120.7, 340.2}), {120, 340}},
      {json::array({-3.5, 2}), {-3, 2}},
      {json::array({1, 2, 3}), {0, 0}},
      {json("120,340"), {0, 0}},
      {json(nullptr), {0, 0}},
      {json::array({"12", "7px"}), {12, 7}},
  };
  for (const auto& [value, expected] : points) {
    auto course = YQCourseMapCourseModel::fromJSON({{"icon_coordinate", value}});
    ASSERT_TRUE(course) << value.dump();
    EXPECT_EQ(course->icon_coordinate, expected) << value.dump();
  }
  // A missing key is not the same as null: here the point has no value at all, while null above
  // gave (0, 0).
  EXPECT_FALSE(YQCourseMapCourseModel::fromJSON(json::object())->icon_coordinate);

  // Counts accept a number or a text and drop the fraction, 3.9 giving 3. A text without digits
  // and a null become 0 and do not fail the record.
  for (const json& value : {json(3), json(3.9), json("3")}) {
    EXPECT_EQ(YQCourseMapCourseModel::fromJSON({{"section_count", value}})->section_count, 3);
  }
  EXPECT_EQ(YQCourseMapCourseModel::fromJSON({{"section_count", "many"}})->section_count, 0);
  EXPECT_EQ(YQCourseMapCourseModel::fromJSON({{"section_count", nullptr}})->section_count, 0);
  EXPECT_EQ(YQCourseMapCourseModel::fromJSON({{"course_id", 105}})->course_id, "105");
  // A bare file name is no full address, so the field stays empty while the course still maps.
  EXPECT_FALSE(YQCourseMapCourseModel::fromJSON({{"course_icon", "icon.png"}})->course_icon);

  // Courses that are no list leave the map without courses; the map still maps.
  auto map = YQCourseMapModel::fromJSON({{"channel_id", 3}, {"courses", {{"course_id", 1}}}});
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->courses.empty());
  EXPECT_EQ(map->channel_id, "3");
}

TEST_F(ClassroomAndBookRecordsTest, TheCourseMapKeepsEveryCourseThatMaps) {
  std::vector<std::string> logged;
  // Debug logging is not switched on here, so the test sees what a default run would report, from
  // Info upward.
  platform::Log::setSink([&](platform::LogLevel level, const std::string& line) {
    if (level >= platform::LogLevel::Info) logged.push_back(line);
  });
  struct Case {
    json damage;  // merged into the second of three courses
    std::size_t kept;
  };
  // Each case but the first spoils one field of the second course. A section count sent as a list,
  // a name sent as a number and a completed count sent as an object make that course fail, leaving
  // two. Missions sent as a number do not, so three remain.
  for (const auto& c : {Case{json::object(), 3}, Case{{{"section_count", json::array({1})}}, 2},
                        Case{{{"course_name", 12}}, 2}, Case{{{"missions", 5}}, 3},
                        Case{{{"completed_section_count", json::object()}}, 2}}) {
    json courses = json::array();
    for (const char* id : {"1", "2", "3"}) {
      courses.push_back({{"course_id", id}, {"course_name", std::string("course ") + id}});
    }
    courses[1].update(c.damage);
    logged.clear();
    // The map's own name is a list on purpose: that field must be dropped with one log line while
    // the map and its courses survive.
    auto map = YQCourseMapModel::fromJSON(
        {{"channel_id", 3}, {"channel_name", json::array({"x"})}, {"courses", courses}});
    ASSERT_TRUE(map) << c.damage.dump();
    EXPECT_EQ(map->courses.size(), c.kept) << c.damage.dump();
    // One line comes from the channel name and one from each lost course: 1 + 3 - 3 = 1 when none
    // is lost, 1 + 3 - 2 = 2 when one is.
    EXPECT_EQ(logged.size(), 1 + 3 - c.kept) << "each drop and the name, at the default level";
    EXPECT_FALSE(map->channel_name);
    EXPECT_EQ(map->channel_id, "3");
  }
  platform::Log::setSink(nullptr);
  // A course itself keeps the mapper's rule.
  EXPECT_FALSE(YQCourseMapCourseModel::fromJSON({{"course_name", 12}}));
}

TEST_F(ClassroomAndBookRecordsTest, CourseNodesAndTheoryCoursesAreTheSameByIdAndName) {
  auto node = [](const json& j) { return YQCourseMapCourseModel::fromJSON(j); };
  // Id and name decide, so the different section counts do not matter, and the id 1 equals "1"
  // because both are kept as text. Equal records must also give equal hashes, or lookups in hashed
  // containers would miss them.
  auto a = node({{"course_id", 1}, {"course_name", "a"}, {"section_count", 3}});
  auto b = node({{"course_id", "1"}, {"course_name", "a"}, {"section_count", 5}});
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  auto noId = node({{"course_name", "a"}});
  // Without an id, two records with the same name still differ, and a record equals only itself.
  // Entries that merely lack an id are thus not taken for one another.
  EXPECT_FALSE(noId->isEqual(*node({{"course_name", "a"}})));
  EXPECT_TRUE(noId->isEqual(*noId));

  auto theory = [](const json& j) { return YQChannelTheoryCourseModel::fromJSON(j); };
  EXPECT_TRUE(theory({{"course_id", 12}, {"course_name", "x"}, {"introduce", "1"}})
                  ->isEqual(*theory({{"course_id", "12"}, {"course_name", "x"}})));
  EXPECT_FALSE(theory({{"course_id", 12}, {"course_name", "x"}})
                   ->isEqual(*theory({{"course_id", 12}, {"course_name", "y"}})));
  EXPECT_EQ(theory({{"course_stage", 3}})->course_stage, "3");
}

TEST_F(ClassroomAndBookRecordsTest, TheoryPageAddresses) {
  auto theory = YQChannelTheoryModel::fromJSON(
      {{"booklist_url", "list.html"}, {"share_url", "https://m.example/s?id=1"}});
  ASSERT_TRUE(theory);
  // A relative address has no host and is refused for this field alone; the share address is still
  // read. With no mvs_video_info in the answer, the play addresses stay JSON null and the cover
  // has no value.
  EXPECT_FALSE(theory->booklist_url);
  EXPECT_EQ(theory->share_url, "https://m.example/s?id=1");
  EXPECT_TRUE(theory->video_play_url.is_null());
  EXPECT_FALSE(theory->video_cover);
}

TEST_F(ClassroomAndBookRecordsTest, ClassroomCourses) {
  auto courses = [](const json& j) {
    auto record = YQCourseModel::fromJSON(j);
    EXPECT_TRUE(record) << j.dump();
    return record;
  };
  auto noChannel = courses({{"next_course", {{"course_id", 2}}}});
  EXPECT_FALSE(noChannel->channel_id);
  EXPECT_TRUE(noChannel->subChannels.empty());
  EXPECT_FALSE(noChannel->current_course);
  ASSERT_TRUE(noChannel->next_course);
  EXPECT_EQ(noChannel->next_course->course_id, "2");
  EXPECT_EQ(courses({{"baby_channel", {{"channel_id", 12}}}})->channel_id, "12");
  // Null, an empty list and an empty text all mean that there is no current course. The empty
  // object below is different: it gives a course, only one without an id.
  for (const json& none : {json(nullptr), json::array(), json("")}) {
    EXPECT_FALSE(courses({{"current_course", none}})->current_course) << none.dump();
  }
  auto empty = courses({{"current_course", json::object()}});
  ASSERT_TRUE(empty->current_course);
  EXPECT_FALSE(empty->current_course->course_id);

  // Without the child's channel the courses are still read, in the answer's order.
  auto past = courses({{"pre_courses", {{{"course_id", 1}}, {{"course_id", "3"}}}},
                       {"current_course", {{"course_id", 4}}}});
  EXPECT_FALSE(past->channel_name);
  ASSERT_EQ(past->pre_courses.size(), 2u);
  EXPECT_EQ(past->pre_courses[0]->course_id, "1");
  EXPECT_EQ(past->pre_courses[1]->course_id, "3");
  EXPECT_EQ(past->current_course->course_id, "4");
  EXPECT_TRUE(courses({{"pre_courses", json::array()}})->pre_courses.empty());
  // The channel's fields are read out of the nested baby_channel object one by one, so a channel
  // sent without an id still yields its name and sub-channels.
  auto channel = courses({{"baby_channel",
                           {{"channel_name", "启蒙"},
                            {"sub_channels", {{{"channel_id", "7"}, {"is_booksheet", "1"}}}}}}});
  EXPECT_EQ(channel->channel_name, "启蒙");
  ASSERT_EQ(channel->subChannels.size(), 1u);
  EXPECT_EQ(channel->subChannels[0]->is_booksheet, "1");
}

TEST_F(ClassroomAndBookRecordsTest, CourseContentFlagsAndIdentity) {
  auto content = [](const json& j) { return YQCourseContentModel::fromJSON(j); };
  // Null counts as yes for both flags, giving 1, while a missing key leaves the flag without a
  // value, as the empty object below shows. Texts and 1.0 are turned into whole numbers.
  auto open = content({{"is_visible", nullptr}, {"is_read", nullptr}});
  EXPECT_EQ(open->is_visible, 1);
  EXPECT_EQ(open->is_read, 1);
  auto texts = content({{"is_visible", "1"}, {"is_read", "0"}});
  EXPECT_EQ(texts->is_visible, 1);
  EXPECT_EQ(texts->is_read, 0);
  EXPECT_EQ(content({{"is_read", 1.0}})->is_read, 1);
  EXPECT_FALSE(content(json::object())->is_visible);
  auto ids = content({{"user_id", 5021}, {"is_mvs", 0}, {"isbn_id", 9787}});
  EXPECT_EQ(ids->user_id, "5021");
  EXPECT_EQ(ids->is_mvs, "0");
  EXPECT_EQ(ids->isbn_id, "9787");
  // Here the id alone decides and the title is ignored, unlike the course nodes, which compare the
  // name too. Records without an id are again unequal even when their titles match.
  EXPECT_TRUE(content({{"content_id", "12"}, {"title", "a"}})
                  ->isEqual(*content({{"content_id", "12"}, {"title", "b"}})));
  auto noId = content({{"title", "a"}});
  EXPECT_FALSE(noId->isEqual(*content({{"title", "a"}})));
}

TEST_F(ClassroomAndBookRecordsTest, ReportPracticeAndArticleValues) {
  auto report = YQCourseReportModel::fromJSON(fullAnswer("YQCourseReportModel"));
  // The score is cut, not rounded: 87.9 becomes 87. The sentences come from the answer's "reports"
  // list and stay raw JSON, which is why they are indexed by key.
  EXPECT_EQ(report->score, 87);
  EXPECT_EQ(report->is_completed, 1);
  ASSERT_EQ(report->sentences.size(), 1u);
  EXPECT_EQ(report->sentences[0]["sentence"], "Brown bear, brown bear");

  EXPECT_EQ(YQCourseTestModel::fromJSON({{"practice_type", "3"}})->practice_type, 3);
  EXPECT_EQ(YQCourseTestModel::fromJSON({{"practice_type", 4}})->practice_type, 4);

  // Visibility treats null as 1 and takes a text such as "0", while praise accepts no text: "12"
  // makes the whole record fail.
  EXPECT_EQ(YQArticleOfBookModel::fromJSON({{"is_visible", nullptr}})->is_visible, 1);
  EXPECT_EQ(YQArticleOfBookModel::fromJSON({{"is_visible", "0"}})->is_visible, 0);
  EXPECT_FALSE(YQArticleOfBookModel::fromJSON({{"praise", "12"}}));  // numbers as sent
}

TEST_F(ClassroomAndBookRecordsTest, BookshelfBooksAndGroups) {
  std::vector<std::string> lines;
  // Debug output is on and the sink takes lines of any level, so an empty `lines` further down
  // means that nothing was logged at all.
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink([&](platform::LogLevel, const std::string& l) { lines.push_back(l); });

  auto group = YQBookOfBookshelfModel::fromJSON(fullAnswer("YQBookOfBookshelfModel"));
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->is_group);
  ASSERT_EQ(group->books.size(), 3u);
  EXPECT_EQ(group->books[2]->goods_id, "28");
  EXPECT_EQ(group->is_added, "1");
  EXPECT_TRUE(group->is_video);  // 2 is not 0

  auto book = [](const json& j) { return YQBookOfBookshelfModel::fromJSON(j); };
  // The flag is read as a number: "0" and a text without digits turn it off, and a number other
  // than 0, such as 12, turns it on.
  EXPECT_FALSE(book({{"is_audio", "0"}})->is_audio);
  EXPECT_FALSE(book({{"is_audio", "yes"}})->is_audio);
  EXPECT_TRUE(book({{"is_audio", "12"}})->is_audio);
  EXPECT_TRUE(book({{"books", nullptr}})->books.empty());
  // The braces build a single object, not a list, which gives no books and logs nothing.
  EXPECT_TRUE(book({{"books", {{"goods_id", 1}}}})->books.empty());
  EXPECT_TRUE(lines.empty());
  // One bad member empties the whole list here: goods_name is a number, so that book fails and the
  // good one before it goes too, with one log line. The course map differs, as it drops just the
  // failing course.
  EXPECT_TRUE(book({{"books", {{{"goods_id", 1}}, {{"goods_name", 2}}}}})->books.empty());
  EXPECT_EQ(lines.size(), 1u);

  // The archive keeps the members of a group.
  auto back = YQBookOfBookshelfModel::fromArchive(group->archivedData());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->books.size(), 3u);
  EXPECT_EQ(back->books[0]->goods_id, "26");
  // Both settings are global to the process, so they are put back for the tests that run after
  // this one.
  platform::Log::setSink(nullptr);
  platform::Log::setDebugEnabled(false);
}

TEST_F(ClassroomAndBookRecordsTest, PracticesCarryTheSubRecordOfTheirType) {
  // The answer holds all four practice kinds at once, and each is read from its own key although
  // practice_type is 2: dialogues into dialog, images into selectOfImages, image into
  // selectOfImage and repeat into followRead.
  auto practice = YQCourseTestModel::fromJSON(fullAnswer("YQCourseTestModel"));
  ASSERT_TRUE(practice);
  EXPECT_EQ(practice->practice_type, 2);
  ASSERT_TRUE(practice->dialog);
  EXPECT_EQ(practice->dialog->video_url_f30, "https://v/30.mp4");
  ASSERT_EQ(practice->dialog->options.size(), 1u);
  EXPECT_EQ(practice->dialog->options[0]->trigger_second, 3.5);
  EXPECT_EQ(practice->dialog->options[0]->sentence_audio_url, "https://a/h.mp3");
  ASSERT_EQ(practice->selectOfImages.size(), 1u);
  EXPECT_EQ(practice->selectOfImages[0]->right_options, 2);
  EXPECT_TRUE(practice->selectOfImages[0]->options[0]->is_right);
  ASSERT_TRUE(practice->selectOfImage);
  EXPECT_EQ(practice->selectOfImage->options[0]->coordinate_path.size(), 3u);
  ASSERT_TRUE(practice->followRead);
  ASSERT_EQ(practice->followRead->options.size(), 1u);
  EXPECT_EQ(practice->followRead->options[0]->image_url, "https://img/r.png");
  EXPECT_EQ(practice->followRead->options[0]->sentence_url, "https://a/b.mp3");

  auto of = [](const json& j) {
    auto record = YQCourseTestModel::fromJSON(j);
    EXPECT_TRUE(record) << j.dump();
    return record;
  };
  EXPECT_EQ(of({{"practice_type", "3"}})->practice_type, 3);
  // Only the first dialog counts; an empty list gives none.
  auto two = of({{"dialogues", {{{"dialogue_id", "d1"}}, {{"dialogue_id", "d2"}}}}});
  ASSERT_TRUE(two->dialog);
  EXPECT_EQ(two->dialog->dialogue_id, "d1");
  EXPECT_FALSE(of({{"dialogues", json::array()}})->dialog);
  // The image key must hold a list; a bare object gives no record. The repeat key is more lenient,
  // as the next case shows.
  EXPECT_FALSE(of({{"image", {{"isc_id", "i"}}}})->selectOfImage);
  // Follow-read sentences that are no list still give the record, without sentences.
  auto object = of({{"repeat", {{"sentence", "x"}}}});
  ASSERT_TRUE(object->followRead);
  EXPECT_TRUE(object->followRead->options.empty());
  EXPECT_FALSE(of(json::object())->followRead);
  // Only a text is a dialog video address.
  EXPECT_FALSE(of({{"dialogues", {{{"f30", 30}}}}})->dialog->video_url_f30);
  // As with course icons, an address without a host is refused, yet the question itself stays.
  auto noHost = of({{"images", {{{"question_audio", "q.mp3"}}}}});
  EXPECT_FALSE(noHost->selectOfImages[0]->question_audio_url);
}

TEST_F(ClassroomAndBookRecordsTest, SpotPolygons) {
  auto spot = [](const json& path) {
    return YQCourseTestSelectOfImageOptionModel::fromJSON({{"coordinate_path", path}});
  };
  using P = records::Point;
  // A corner needs a list of exactly two entries. [30], [40, 50, 60] and the plain 5 are skipped
  // one by one and the rest keep their order, leaving (10, 20) and (70, 80). A malformed corner is
  // left out, not turned into (0, 0) as a course's icon point is.
  auto mixed = spot(json::parse("[[10, 20], [30], [40, 50, 60], [70, 80], 5]"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->coordinate_path, (std::vector<P>{{10, 20}, {70, 80}}));
  auto fine = spot(json::parse("[[0.1, \"0.2\"]]"));
  ASSERT_EQ(fine->coordinate_path.size(), 1u);
  // Coordinates pass through a float before being stored as doubles. 0.1 therefore comes back as
  // about 0.1000000015, which the NE check pins down, and the text "0.2" goes the same way.
  EXPECT_EQ(fine->coordinate_path[0].x, static_cast<double>(0.1f));
  EXPECT_NE(fine->coordinate_path[0].x, 0.1);
  EXPECT_EQ(fine->coordinate_path[0].y, static_cast<double>(0.2f));
  // A text or an empty list in place of the path gives an option without corners, not a failed
  // one.
  EXPECT_TRUE(spot("none")->coordinate_path.empty());
  EXPECT_TRUE(spot(json::array())->coordinate_path.empty());

  auto back = YQCourseTestSelectOfImageOptionModel::fromArchive(mixed->archivedData());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->coordinate_path, mixed->coordinate_path);
}
