// Children, the course map and the lesson road, the classroom home and channels, through the
// application's own YQBabyApi and YQClassroomApi.
#include <algorithm>

#include "SampleServiceWorld.h"
#include "records/YQArticleOfBookModel.h"
#include "records/YQBabyModel.h"
#include "records/YQBookOfChannelModel.h"
#include "records/YQChannelModel.h"
#include "records/YQChannelTheoryCourseModel.h"
#include "records/YQChannelTheoryModel.h"
#include "records/YQCourseContentModel.h"
#include "records/YQCourseMapCourseModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseMissionModel.h"
#include "records/YQCourseModel.h"
#include "records/YQCourseReportModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQCourseTestModel.h"
#include "records/YQOfferCourseModel.h"
#include "records/YQQuestionModel.h"
#include "service/YQBabyApi.h"
#include "service/YQClassroomApi.h"

namespace servertest {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;
// The shape of list answers. An empty optional means no list was given, which differs from a list
// with no entries, so tests check the optional before its size.
template <class T>
using Records = std::optional<std::vector<std::shared_ptr<T>>>;
using Map = std::shared_ptr<YQCourseMapModel>;

// Signs in with the sample account before each test body. Children 2001 (Tom) and 2002 (Mia)
// belong to it, while 2003 belongs to another user.
class ClassroomServiceTest : public SampleServiceWorld {
 protected:
  ClassroomServiceTest() { signIn(); }

  // Returns the child's course map, or null with the reason in code when the caller passes a
  // pointer for it. A child without a channel gives null and "EmptyBabyChannel".
  Map courseMap(const std::string& babyId, Text* code = nullptr) {
    auto [map, error] =
        ask<Map, Text>([&](auto done) { classroom.getCourseMapWithBabyId(babyId, done); });
    if (code) *code = error;
    return map;
  }

  YQBabyApi babies;
  YQClassroomApi classroom;
};

TEST_F(ClassroomServiceTest, SampleChildrenWithTheSelectedOneFirst) {
  auto list = ask1<std::optional<YQBabyApi::Babies>>([&](auto done) { babies.getAllBabies(done); });
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  // Tom comes first and is the selected child; the other child must be marked "0".
  EXPECT_EQ((*list)[0]->name, "Tom");
  EXPECT_EQ((*list)[0]->is_selected, "1");
  EXPECT_EQ((*list)[1]->is_selected, "0");
  EXPECT_TRUE((*list)[0]->birthday.has_value());
  auto one = ask1<std::shared_ptr<YQBabyModel>>(
      [&](auto done) { babies.getWithBabyId(std::string("2002"), done); });
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->name, "Mia");
  // Another user's child is not found.
  auto other = ask1<std::shared_ptr<YQBabyModel>>(
      [&](auto done) { babies.getWithBabyId(std::string("2003"), done); });
  // Either form counts as not found: no model at all, or a model without an id.
  EXPECT_TRUE(!other || !other->baby_id.has_value());
}

TEST_F(ClassroomServiceTest, ChildAddedSwitchedAndDeletedIsKeptAcrossARestart) {
  // The new child has no id yet; the service gives it one when it is added.
  auto baby = std::make_shared<YQBabyModel>();
  baby->name = "Ann";
  baby->sex = "2";
  auto made = ask1<YQBabyApi::Added>([&](auto done) { babies.addWithModel(baby, done); });
  // The result must hold a value before value() is taken, which then splits into the stored child
  // and the flag that a questionnaire is needed.
  ASSERT_TRUE(made.isFound());
  auto [added, needQuestionnaire] = made.value();
  ASSERT_TRUE(added->baby_id.has_value());
  EXPECT_EQ(needQuestionnaire, "1");
  EXPECT_EQ(added->stage, "0") << "no reading stage before the questionnaire";
  // Selecting Ann also takes the selection from Tom, though no call names him; the list after the
  // restart shows Tom with "0".
  added->is_selected = "1";
  auto switched = ask1<std::shared_ptr<YQBabyModel>>(
      [&, added = added](auto done) { babies.updateWithModel(added, done); });
  ASSERT_NE(switched, nullptr);
  EXPECT_EQ(switched->is_selected, "1");
  // Two sample children plus Ann minus Mia leave the two expected below.
  EXPECT_TRUE(ask1<bool>([&](auto done) { babies.deleteWithBabyId(std::string("2002"), done); }));

  restart();
  auto list = ask1<std::optional<YQBabyApi::Babies>>([&](auto done) { babies.getAllBabies(done); });
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->name, "Tom");
  EXPECT_EQ((*list)[0]->is_selected, "0");
  // Ann keeps the second place although she is now the selected child.
  EXPECT_EQ((*list)[1]->name, "Ann");
  EXPECT_EQ((*list)[1]->is_selected, "1");
}

TEST_F(ClassroomServiceTest, NewChildFindsAChannelWithCoursesThroughTheQuestionnaire) {
  // Whichever options the parent picks, the channel given has courses to learn.
  for (const char* pick : {"first", "last"}) {
    SCOPED_TRACE(pick);
    auto baby = std::make_shared<YQBabyModel>();
    baby->name = "Ben";
    auto made = ask1<YQBabyApi::Added>([&](auto done) { babies.addWithModel(baby, done); });
    ASSERT_TRUE(made.isFound());
    auto added = made.value().baby;
    Text code;
    // Before the questionnaire there is no channel, so the map is null and the code says why.
    EXPECT_EQ(courseMap(*added->baby_id, &code), nullptr);
    EXPECT_EQ(code, "EmptyBabyChannel");

    auto step = ask1<std::shared_ptr<YQQuestionModel>>(
        [&](auto done) { babies.getSurveyWithBabyId(added->baby_id, done); });
    int asked = 0;
    // Each answer brings the next step, and the loop ends once a step needs no more questions. The
    // limit of five keeps a questionnaire that does not finish from running forever; the check
    // after the loop then fails.
    while (step && step->need_qstnaire == "1" && asked < 5) {
      ++asked;
      ASSERT_FALSE(step->answers.empty());
      // The pick is wrapped in a std::string because comparing a char pointer with a literal would
      // compare addresses, not text.
      const auto option = std::string(pick) == "first" ? step->answers.front()->option
                                                       : step->answers.back()->option;
      // The key of the current question is sent with the option, then the step is replaced by the
      // answer: another question or the channel found.
      step = ask1<std::shared_ptr<YQQuestionModel>>([&](auto done) {
        babies.commitSurveyWithBabyId(added->baby_id, step->qst_key, option, done);
      });
    }
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->need_qstnaire, "0");
    EXPECT_FALSE(step->channel_name.value_or("").empty());
    auto map = courseMap(*added->baby_id);
    ASSERT_NE(map, nullptr);
    // Having a channel is not enough; it must also offer courses beside the theory node.
    EXPECT_FALSE(map->courses.empty()) << "a map of the theory node alone";
  }
}

TEST_F(ClassroomServiceTest, CourseMapShowsProgressAndOpensTheNextCourseOnCompletion) {
  Map map = courseMap("2001");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->channel_name, "启蒙绘本");
  ASSERT_GE(map->courses.size(), 3u);
  // The sample state in order of the map: course 101 at index 0 is finished, 102 at index 1 is
  // open and current, and the one at index 2 is closed.
  EXPECT_EQ(map->current_course_id, "102");
  EXPECT_EQ(map->courses[0]->completed_section_count, map->courses[0]->section_count);
  EXPECT_EQ(map->courses[1]->is_open, "1");
  EXPECT_EQ(map->courses[2]->is_open, "0");
  EXPECT_TRUE(map->channel_icon.has_value());
  ASSERT_TRUE(map->courses[0]->icon_coordinate.has_value());
  // The map places the course icon by this point, so a position of zero would not count.
  EXPECT_GT(map->courses[0]->icon_coordinate->x, 0);

  // The sections are fetched, not written out, so the loop completes as many as course 102 has.
  auto sections = ask1<Records<YQCourseSectionModel>>(
      [&](auto done) { classroom.getSectionsOfCourse(std::string("102"), done); });
  ASSERT_TRUE(sections.has_value());
  ASSERT_FALSE(sections->empty());
  for (const auto& section : *sections) {
    EXPECT_TRUE(ask1<bool>([&](auto done) {
      classroom.updateCompleteStateOfCourseId(std::string("102"), section->section_id,
                                              std::string("2001"), std::nullopt, done);
    }));
  }
  restart();
  map = courseMap("2001");
  ASSERT_NE(map, nullptr);
  // No call opens course 103. Finishing the sections of 102 moves the current course on and opens
  // the next, and both survive the restart.
  EXPECT_EQ(map->current_course_id, "103");
  EXPECT_EQ(map->courses[2]->is_open, "1");
}

TEST_F(ClassroomServiceTest, LessonRoadOfOneCourse) {
  auto course = ask1<std::shared_ptr<YQOfferCourseModel>>(
      [&](auto done) { classroom.getCourseWithCourseId(std::string("101"), done); });
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(course->course_name, "Brown Bear, Brown Bear");
  // Every section of the sample's first course is done: its report is due.
  EXPECT_EQ(course->section_count, 3);
  EXPECT_EQ(course->completed_section_count, 3);
  auto sections = ask1<Records<YQCourseSectionModel>>(
      [&](auto done) { classroom.getSectionsOfCourse(std::string("101"), done); });
  ASSERT_TRUE(sections && !sections->empty());
  // The first section's id is used for the videos, audios and tests below and for the progress
  // reports, so they all concern one section.
  const Text section = (*sections)[0]->section_id;
  EXPECT_TRUE((*sections)[0]->video_play_url_f30.has_value());
  auto videos = ask1<Records<YQCourseResourceModel>>(
      [&](auto done) { classroom.getSectionVideosOfCourse(std::string("101"), section, done); });
  ASSERT_TRUE(videos && !videos->empty());
  auto audios = ask1<Records<YQCourseResourceModel>>(
      [&](auto done) { classroom.getSectionAudiosOfCourse(std::string("101"), section, done); });
  ASSERT_TRUE(audios && !audios->empty());
  EXPECT_TRUE((*audios)[0]->audio_url->ends_with(".mp3"));
  auto tests = ask1<Records<YQCourseTestModel>>(
      [&](auto done) { classroom.getSectionTestOfCourse(std::string("101"), section, done); });
  // One practice of each kind: follow-read, select-of-images, dialog, select-in-image.
  ASSERT_TRUE(tests && tests->size() == 4u);
  // A practice record fills the part that belongs to its kind, so the kind at each index shows in
  // which part is set. The order is that of the comment above.
  EXPECT_NE((*tests)[0]->followRead, nullptr);
  EXPECT_FALSE((*tests)[1]->selectOfImages.empty());
  ASSERT_NE((*tests)[2]->dialog, nullptr);
  EXPECT_TRUE((*tests)[2]->dialog->video_url_f30->ends_with(".mp4"));
  EXPECT_EQ((*tests)[2]->dialog->options.size(), 2u);
  ASSERT_NE((*tests)[3]->selectOfImage, nullptr);
  // The second option's area within the picture is given by three points.
  EXPECT_EQ((*tests)[3]->selectOfImage->options[1]->coordinate_path.size(), 3u);

  // Three separate reports follow: 30 for reading time and 80 for a test score go to course 101,
  // and a finished mission goes to course 102.
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    classroom.updateSectionReadDuration(30, std::string("101"), section, (*videos)[0]->resource_id,
                                        std::string("2001"), done);
  }));
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    classroom.updateTestScore(80, std::string("101"), section, (*tests)[0]->practice_id,
                              std::string("2001"), done);
  }));
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    classroom.updateCompleteCourseMission(std::string("1021"), std::string("102"),
                                          std::string("2001"), done);
  }));
  auto report = ask1<std::shared_ptr<YQCourseReportModel>>(
      [&](auto done) { classroom.getCourseReport(std::string("101"), done); });
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->score, 80);
  // The reading time comes back as text, while the score beside it is a number.
  EXPECT_EQ(report->video_duration, "30");
  // The course counts as completed because its sections were already done in the sample, 3 of 3;
  // the reports above did not complete it.
  EXPECT_EQ(report->is_completed, 1);
  Map map = courseMap("2001");
  ASSERT_NE(map, nullptr);
  // Course 102 is at index 1 of the map, so its first mission is the one to show as done.
  ASSERT_FALSE(map->courses[1]->missions.empty());
  EXPECT_TRUE(map->courses[1]->missions[0]->is_completed);
}

TEST_F(ClassroomServiceTest, ReportsRefuseWrongValuesAndUnknownSteps) {
  // The first argument is the score. 80 is accepted in the lesson road test, and 101 is refused.
  EXPECT_FALSE(ask1<bool>([&](auto done) {
    classroom.updateTestScore(101, std::string("101"), std::string("1011"), std::string("10111"),
                              std::string("2001"), done);
  }));
  // Course 101 has no section 9999, and a report on it must be refused, not stored.
  EXPECT_FALSE(ask1<bool>([&](auto done) {
    classroom.updateCompleteStateOfCourseId(std::string("101"), std::string("9999"),
                                            std::string("2001"), std::nullopt, done);
  }));
  // Another user's child.
  EXPECT_FALSE(ask1<bool>([&](auto done) {
    classroom.updateCompleteStateOfCourseId(std::string("101"), std::string("1011"),
                                            std::string("2003"), std::nullopt, done);
  }));
}

TEST_F(ClassroomServiceTest, ChannelTheoryAndHomeScreens) {
  auto theory = ask1<std::shared_ptr<YQChannelTheoryModel>>(
      [&](auto done) { classroom.getChannelTheory(std::string("1"), done); });
  ASSERT_NE(theory, nullptr);
  // The address is held as a JSON value, so its absence shows as null and not as an empty
  // optional.
  EXPECT_FALSE(theory->video_play_url.is_null());
  auto [courses, next, sort] = ask<Records<YQChannelTheoryCourseModel>, std::string, std::string>(
      [&](auto done) { classroom.getChannelCourses(std::string("1"), std::nullopt, done); });
  ASSERT_TRUE(courses.has_value());
  EXPECT_EQ(courses->size(), 6u);
  // "-1" marks the last page: all six courses came in one answer. The history below ends the same
  // way.
  EXPECT_EQ(next, "-1");
  auto [channels, fallback] = ask<Records<YQChannelModel>, std::shared_ptr<YQChannelModel>>(
      [&](auto done) { classroom.getChannels(done); });
  ASSERT_TRUE(channels && !channels->empty());
  // Beside the list, the answer names one channel on its own.
  ASSERT_NE(fallback, nullptr);
  auto children = ask1<Records<YQChannelModel>>(
      [&](auto done) { classroom.gethomeChannelsWithId(std::string("1"), done); });
  // The list has to be present but may be empty.
  EXPECT_TRUE(children.has_value());
  auto [books, facts] =
      ask<Records<YQBookOfChannelModel>, std::optional<YQClassroomApi::ChannelFacts>>(
          [&](auto done) { classroom.getBooksOfChannel(std::string("1"), done); });
  ASSERT_TRUE(books && books->size() == 6u);
  ASSERT_TRUE(facts.has_value());
  auto goods = ask1<Records<YQBookOfChannelModel>>(
      [&](auto done) { classroom.getBooksWithGoodsId(std::string("301"), done); });
  ASSERT_TRUE(goods && goods->size() == 1u);
  auto articles = ask1<Records<YQArticleOfBookModel>>(
      [&](auto done) { classroom.getArticlesOfBook(std::string("9780805047905"), done); });
  ASSERT_TRUE(articles && !articles->empty());

  auto [home, code] = ask<std::shared_ptr<YQCourseModel>, Text>(
      [&](auto done) { classroom.getCoursesWithBabyId(std::string("2001"), done); });
  ASSERT_NE(home, nullptr) << code.value_or("");
  EXPECT_EQ(home->channel_name, "启蒙绘本");
  ASSERT_NE(home->current_course, nullptr);
  // One finished course fits into the two that this answer can hold, which is why the history
  // below has nothing older to show.
  EXPECT_EQ(home->pre_courses.size(), 1u);
  auto [history, cursor, historyCode] =
      ask<Records<YQOfferCourseModel>, std::string, Text>([&](auto done) {
        classroom.getHistoryCoursesWithBabyId(std::string("2001"), std::nullopt, done);
      });
  // The courses answer holds the latest two finished courses; the history only older ones.
  ASSERT_TRUE(history && history->empty());
  EXPECT_EQ(cursor, "-1");
  auto contents = ask1<YQBaseApi::List<YQCourseContentModel>>(
      [&](auto done) { classroom.getContentOfCourse(std::string("101"), done); });
  // A video, an audio, an article and a locked content.
  ASSERT_EQ(contents.size(), 4u);
  EXPECT_EQ(contents[0]->is_read, 0);
  EXPECT_TRUE(contents[1]->radio_url.value_or("").ends_with(".mp3"));
  // The locked content is still listed, with is_visible at 0, and it counts in the total of 4
  // below.
  EXPECT_EQ(contents[3]->is_visible, 0);
  EXPECT_EQ(contents[0]->is_visible, 1);
  // Reports the first content as read by Tom. The answer carries the new counts, 1 of 4, so they
  // are known without another request.
  auto [read, answer] = ask<bool, json>([&](auto done) {
    classroom.updateProgressWithCourseId(std::string("101"), std::string("2001"),
                                         contents[0]->content_id, done);
  });
  EXPECT_TRUE(read);
  // The child's counts of the course after the report.
  EXPECT_EQ(answer.value("completed_content_count", -1), 1);
  EXPECT_EQ(answer.value("content_count", -1), 4);
  // The records fetched earlier still say unread, so the list is fetched again to see the change.
  contents = ask1<YQBaseApi::List<YQCourseContentModel>>(
      [&](auto done) { classroom.getContentOfCourse(std::string("101"), done); });
  EXPECT_EQ(contents[0]->is_read, 1);
}

TEST_F(ClassroomServiceTest, ClassroomHomeDataForTheSampleChildren) {
  auto [tom, tomCode] = ask<std::shared_ptr<YQCourseModel>, Text>(
      [&](auto done) { classroom.getCoursesWithBabyId(std::string("2001"), done); });
  ASSERT_NE(tom, nullptr);
  ASSERT_EQ(tom->subChannels.size(), 3u);
  EXPECT_EQ(tom->subChannels[0]->is_booksheet, "1");
  // The pointers are checked before the counts below are read through them.
  ASSERT_TRUE(tom->current_course && tom->next_course);
  EXPECT_EQ(tom->current_course->completed_content_count, 0);
  // Zero means that Tom's next course needs no waiting; Mia's below is above zero and also carries
  // a time.
  EXPECT_EQ(tom->next_course->next_course_interval, 0);
  // Contents are counted apart from sections. Course 101 has all its sections done in the sample,
  // yet none of its 4 contents is read.
  EXPECT_EQ(tom->pre_courses[0]->completed_content_count, 0);
  EXPECT_EQ(tom->pre_courses[0]->content_count, 4);  // course 101 also lists a locked content

  // Mia has read a content of her current course and waits for her coming one.
  auto [mia, miaCode] = ask<std::shared_ptr<YQCourseModel>, Text>(
      [&](auto done) { classroom.getCoursesWithBabyId(std::string("2002"), done); });
  ASSERT_TRUE(mia && mia->current_course && mia->next_course);
  EXPECT_EQ(mia->current_course->completed_content_count, 1);
  // Mia's waiting time changes with the moment of the test, so it is just checked to be above
  // zero.
  EXPECT_GT(*mia->next_course->next_course_interval, 0);
  EXPECT_FALSE(mia->next_course->next_course_time.value_or("").empty());

  // Both age channels have sub-channels; a book list's books carry sized covers, one locked.
  for (const char* age : {"1", "2"}) {
    // Walks from an age channel to its sub-channels and on to the books of each one, so an empty
    // sub-channel is reported by its id.
    auto subs = ask1<Records<YQChannelModel>>(
        [&](auto done) { classroom.gethomeChannelsWithId(std::string(age), done); });
    ASSERT_TRUE(subs && !subs->empty()) << age;
    for (const auto& sub : *subs) {
      auto [books, facts] =
          ask<Records<YQBookOfChannelModel>, std::optional<YQClassroomApi::ChannelFacts>>(
              [&](auto done) { classroom.getBooksOfChannel(sub->channel_id, done); });
      ASSERT_TRUE(books && !books->empty()) << *sub->channel_id;
      // The sizes are part of the picture addresses, so finding "w=" and "h=" shows that they were
      // sent along.
      EXPECT_NE(facts->at("introduce_img").find("w="), std::string::npos);
      EXPECT_NE((*books)[0]->goods_img->find("h="), std::string::npos);
    }
  }
  auto [list, listFacts] =
      ask<Records<YQBookOfChannelModel>, std::optional<YQClassroomApi::ChannelFacts>>(
          [&](auto done) { classroom.getBooksOfChannel(std::string("11"), done); });
  ASSERT_TRUE(list);
  // A book without the flag counts as not locked; at least one book of channel 11 must be locked.
  EXPECT_TRUE(std::any_of(list->begin(), list->end(),
                          [](const auto& book) { return book->is_locked.value_or(0) != 0; }));
}

TEST_F(ClassroomServiceTest, TheSecondAccountHasAChildWithoutAChannel) {
  // The fixture has already signed in as the first sample user. This second sign-in takes its
  // place, so that child 2004 is asked for by the account it belongs to.
  ASSERT_TRUE(signIn("lily").contains("token"));
  auto [courses, code] = ask<std::shared_ptr<YQCourseModel>, Text>(
      [&](auto done) { classroom.getCoursesWithBabyId(std::string("2004"), done); });
  EXPECT_EQ(courses, nullptr);
  // The classroom home gives the same code as the course map does for a child without a channel.
  EXPECT_EQ(code, "EmptyBabyChannel");
}

}  // namespace
}  // namespace servertest
