/*
 * Runs the operations of YQClassroomApi against a fake service, from a table that gives for each
 * call the request it must send and the text its callback must produce for a 200, a 404 and a 503.
 * As in the books tests, results are joined into one string so that a single runner can compare
 * them. The tests after the table use the same fixture for what needs several answers or calls:
 * missing arguments, error codes and the invalid-token notice, answers that do not map, paging
 * cursors, escaping of ids and cancelling. Those that loop over answers register a new one before
 * each call, so the order of registering, running and checking matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ApiTables.h"
#include "platform/base/NotificationCenter.h"
#include "service/YQApiRuquest.h"
#include "service/YQClassroomApi.h"

namespace yq_classroom_api_test {

using nlohmann::json;
using platform::testing::FakeAnswer;
using namespace apitables;

namespace {
using Api = YQClassroomApi;
using M = YQCourseMapModel;

// Every operation as one row: its request, then what a 200, a 404 and a 503 give.
std::vector<Row<Api>> classroomRows() {
  return {
      {"getCourseMapWithBabyId:done:",
       [](Api& api, Report s) {
         // The second value is the service's error code: "NotFound" from the body of the 404,
         // nothing for a 200 or a 503. The log pattern is spelled "reqeust" here and in the two
         // rows for a channel's theory and courses; it must match the logged text letter by
         // letter, so change both together or neither.
         api.getCourseMapWithBabyId(
             "4", [s](auto map, auto code) { s(joined(one(map, &M::channel_id), code)); });
       },
       "GET", "/syw/v2/babies/4/coursemap", true, nullptr,
       FakeAnswer::json({{"channel_id", 5}, {"courses", json::array()}}), "5|nil", notFoundAnswer(),
       "nil|NotFound", "nil|nil", "reqeust error = *, at:getCourseMapWithBabyId:done:", true},
      {"getCourseWithCourseId:done:",
       [](Api& api, Report s) {
         // This path has "course" in the singular while the related calls use "courses". The
         // service tells them apart by that text, so it must not be evened out.
         api.getCourseWithCourseId(
             "12", [s](auto course) { s(one(course, &YQOfferCourseModel::course_id)); });
       },
       "GET", "/syw/v2/course/12", true, nullptr, FakeAnswer::json({{"course_id", 12}}), "12",
       notFoundAnswer(), "nil", "nil", "request error = *, at:getCourseWithCourseId:done:", false},
      {"getSectionsOfCourse:done:",
       [](Api& api, Report s) {
         api.getSectionsOfCourse(
             "12", [s](auto list) { s(many(list, &YQCourseSectionModel::section_id)); });
       },
       "GET", "/syw/v2/courses/12/sections", true, nullptr,
       FakeAnswer::json({{"items", {{{"section_id", 3}}}}}), "[3]", notFoundAnswer(), "nil", "nil",
       "request error = *, at:getSectionsOfCourse:done:", true},
      {"getSectionResourceOfCourse:sectionId:type:done:",
       [](Api& api, Report s) {
         // The type is the last part of the path. The value 9 shows that the general call passes
         // on what it is given, while the next two rows fix the type.
         api.getSectionResourceOfCourse("12", "34", "9", [s](auto list) {
           s(many(list, &YQCourseResourceModel::resource_id));
         });
       },
       "GET", "/syw/v2/courses/12/sections/34/resources/9", true, nullptr,
       FakeAnswer::json({{"items", {{{"resource_id", "r1"}}}}}), "[r1]", notFoundAnswer(), "nil",
       "nil", "request error = *, at:getSectionResourceOfCourse:sectionId:type:done:", true},
      {"getSectionResourceOfCourse:sectionId:type:done: (videos)",
       [](Api& api, Report s) {
         // Fixes the type at 2, so the caller gives no type. The log still names the general
         // operation, whose request this shares.
         api.getSectionVideosOfCourse(
             "12", "34", [s](auto list) { s(many(list, &YQCourseResourceModel::resource_id)); });
       },
       "GET", "/syw/v2/courses/12/sections/34/resources/2", true, nullptr,
       FakeAnswer::json({{"items", {{{"resource_id", "v1"}}, {{"resource_id", "v2"}}}}}), "[v1,v2]",
       notFoundAnswer(), "nil", "nil",
       "request error = *, at:getSectionResourceOfCourse:sectionId:type:done:", true},
      {"getSectionResourceOfCourse:sectionId:type:done: (audios)",
       [](Api& api, Report s) {
         // The same with type 3. An empty "items" is a valid answer and gives "[]", which differs
         // from the "nil" of a failure.
         api.getSectionAudiosOfCourse(
             "12", "34", [s](auto list) { s(many(list, &YQCourseResourceModel::resource_id)); });
       },
       "GET", "/syw/v2/courses/12/sections/34/resources/3", true, nullptr,
       FakeAnswer::json({{"items", json::array()}}), "[]", notFoundAnswer(), "nil", "nil",
       "request error = *, at:getSectionResourceOfCourse:sectionId:type:done:", true},
      {"getSectionTestOfCourse:sectionId:done:",
       [](Api& api, Report s) {
         // Reports practice_type and not the id, so the expected text is "[2]" although the id in
         // the answer is "p1".
         api.getSectionTestOfCourse(
             "12", "34", [s](auto list) { s(many(list, &YQCourseTestModel::practice_type)); });
       },
       "GET", "/syw/v2/courses/12/sections/34/practices", true, nullptr,
       FakeAnswer::json({{"items", {{{"practice_id", "p1"}, {"practice_type", "2"}}}}}), "[2]",
       notFoundAnswer(), "nil", "nil",
       "request error = *, at:getSectionTestOfCourse:sectionId:done:", true},
      {"getCourseReport:done:",
       [](Api& api, Report s) {
         // The fraction is cut off and not rounded: a score of 87.6 is expected as 87, where
         // rounding would give 88.
         api.getCourseReport("12",
                             [s](auto report) { s(one(report, &YQCourseReportModel::score)); });
       },
       "GET", "/syw/v2/courses/12/reports", true, nullptr,
       FakeAnswer::json({{"score", 87.6}, {"reports", {{{"sentence", "Hi"}}}}}), "87",
       notFoundAnswer(), "nil", "nil", "request error = *, at:getCourseReport:done:", true},
      {"updateSectionReadDuration:ofCourseId:sectionId:resourceId:babyId:done:",
       [](Api& api, Report s) {
         // The arguments come as course, section, resource, baby, but the path starts with the
         // baby. Four different ids make a swapped pair show up in the path. A duration of 0 is a
         // real value and is still sent.
         api.updateSectionReadDuration(0, "1", "2", "3", "4", [s](bool ok) { s(text(ok)); });
       },
       "PUT",
       "/syw/v2/babies/4/courses/1/sections/2/resources/3",
       true,
       {{"duration", 0}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error = *, "
       "at:updateSectionReadDuration:ofCourseId:sectionId:resourceId:babyId:done:",
       false},
      {"updateTestScore:courseId:sectionId:testId:babyId:done:",
       [](Api& api, Report s) {
         // The number goes into the body as a JSON number under "score", and the ids fill the path
         // with the baby first, as in the row above.
         api.updateTestScore(95, "1", "2", "5", "4", [s](bool ok) { s(text(ok)); });
       },
       "PUT",
       "/syw/v2/babies/4/courses/1/sections/2/practices/5",
       true,
       {{"score", 95}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error = *, at:updateTestScore:courseId:sectionId:testId:babyId:done:",
       false},
      {"updateCompleteStateOfCourseId:sectionId:babyId:from:done:",
       [](Api& api, Report s) {
         // A missing origin is sent as "course", so the body has a course_from value in this case
         // too.
         api.updateCompleteStateOfCourseId("1", "2", "4", std::nullopt,
                                           [s](bool ok) { s(text(ok)); });
       },
       "PUT",
       "/syw/v2/babies/4/courses/1/sections/2",
       true,
       {{"course_from", "course"}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error = *, at:updateCompleteStateOfCourseId:sectionId:babyId:from:done:",
       false},
      {"updateCompleteStateOfCourseId:sectionId:babyId:from:done: (bookshelf)",
       [](Api& api, Report s) {
         // The same request with an origin given; it must replace the default "course" and leave
         // the path alone.
         api.updateCompleteStateOfCourseId("1", "2", "4", "bookshelf",
                                           [s](bool ok) { s(text(ok)); });
       },
       "PUT",
       "/syw/v2/babies/4/courses/1/sections/2",
       true,
       {{"course_from", "bookshelf"}},
       FakeAnswer::json(json::object()),
       "YES",
       notFoundAnswer(),
       "NO",
       "NO",
       "request error = *, at:updateCompleteStateOfCourseId:sectionId:babyId:from:done:",
       false},
      {"updateCompleteCourseMission:courseId:babyId:done:",
       [](Api& api, Report s) {
         // The mission is the first argument but the last part of the path. Nothing else is
         // reported, so the row expects no body.
         api.updateCompleteCourseMission("6", "1", "4", [s](bool ok) { s(text(ok)); });
       },
       "PUT", "/syw/v2/babies/4/courses/1/missions/6", true, nullptr,
       FakeAnswer::json(json::object()), "YES", notFoundAnswer(), "NO", "NO",
       "request error = *, at:updateCompleteCourseMission:courseId:babyId:done:", false},
      {"getChannelTheory:done:",
       [](Api& api, Report s) {
         api.getChannelTheory(
             "7", [s](auto theory) { s(one(theory, &YQChannelTheoryModel::channel_id)); });
       },
       "GET", "/syw/v2/channels/7/theory", true, nullptr,
       FakeAnswer::json({{"channel_id", 7}, {"introduce", "绘本"}}), "7", notFoundAnswer(), "nil",
       "nil", "reqeust error = *, at:getChannelTheory:done:", true},
      {"getChannelCourses:page:done:",
       [](Api& api, Report s) {
         // Pages start at 1 here, not at 0 as for the bookshelf. The failures differ too: a 404
         // leaves both cursor and sort flag as "(null)", since its body has neither key, while a
         // 503 gives the starting values -1 and 0.
         api.getChannelCourses("7", std::nullopt, [s](auto list, auto next, auto sort) {
           s(joined(many(list, &YQChannelTheoryCourseModel::course_id), next, sort));
         });
       },
       "GET", "/syw/v2/channels/7/courses?page=1", true, nullptr,
       FakeAnswer::json({{"items", {{{"course_id", 1}, {"course_name", "a"}}}},
                         {"next_page", 2},
                         {"sort_by_stage", 1}}),
       "[1]|2|1", notFoundAnswer(), "nil|(null)|(null)", "nil|-1|0",
       "reqeust error = *, at:getChannelCourses:page:done:", true},
      {"getChannels:",
       [](Api& api, Report s) {
         // Two results from one answer: the list from "items" and a single channel from
         // "default_channel". The ids c1 and c0 differ so that a swap would be seen.
         api.getChannels([s](auto list, auto fallback) {
           s(joined(many(list, &YQChannelModel::channel_id),
                    one(fallback, &YQChannelModel::channel_id)));
         });
       },
       "GET", "/syw/v2/channels/parents", false, nullptr,
       FakeAnswer::json(
           {{"items", {{{"channel_id", "c1"}}}}, {"default_channel", {{"channel_id", "c0"}}}}),
       "[c1]|c0", notFoundAnswer(), "nil|nil", "nil|nil", "request error:*", false},
      {"gethomeChannelsWithId:done:",
       [](Api& api, Report s) {
         api.gethomeChannelsWithId("7",
                                   [s](auto list) { s(many(list, &YQChannelModel::channel_id)); });
       },
       "GET", "/syw/v2/channels/7/children", false, nullptr,
       FakeAnswer::json({{"items", {{{"channel_id", "c1"}}, {{"channel_id", "c2"}}}}}), "[c1,c2]",
       notFoundAnswer(), "nil", "nil", "request error:*", false},
      {"getBooksOfChannel:done:",
       [](Api& api, Report s) {
         // Starts from "nil" and clears it only when facts are present, so that missing facts and
         // an empty set of facts give different texts.
         api.getBooksOfChannel("7", [s](auto list, auto facts) {
           std::string described = "nil";
           if (facts) {
             described.clear();
             // The expected text lists the facts in the order of their keys, channel_name,
             // fit_age, introduce_img, and not in the order written in the answer below, so it
             // depends on a container that iterates sorted.
             for (const auto& [key, value] : *facts) described += key + "=" + value + ";";
           }
           s(joined(many(list, &YQBookOfChannelModel::isbn_id), described));
         });
       },
       "GET", "/syw/v2/channels/7/books", true, nullptr,
       FakeAnswer::json({{"items", {{{"isbn_id", "i1"}}}},
                         {"introduce_img", "https://img.example/7.png"},
                         {"fit_age", "3-5岁"},
                         {"channel_name", "启蒙"}}),
       "[i1]|channel_name=启蒙;fit_age=3-5岁;introduce_img=https://img.example/7.png;",
       notFoundAnswer(), "nil|nil", "nil|nil", "request error:*, at:getBooksOfChannel:done:", true},
      {"getBooksWithGoodsId:done:",
       [](Api& api, Report s) {
         // Same path as the call of this name in the books API, but mapped to the channel's book
         // model and expected to log a 503, where the books version stays quiet.
         api.getBooksWithGoodsId("8",
                                 [s](auto list) { s(many(list, &YQBookOfChannelModel::isbn_id)); });
       },
       "GET", "/syw/v2/goods/8/books", true, nullptr,
       FakeAnswer::json({{"items", {{{"isbn_id", "i2"}}}}}), "[i2]", notFoundAnswer(), "nil", "nil",
       "request error:*", true},
      {"getArticlesOfBook:done:",
       [](Api& api, Report s) {
         // The path leads to books/978/contents, without the "bookshelf" part that the books API
         // has in its call of the same name.
         api.getArticlesOfBook(
             "978", [s](auto list) { s(many(list, &YQArticleOfBookModel::content_id)); });
       },
       "GET", "/syw/v2/books/978/contents", true, nullptr,
       FakeAnswer::json({{"items", {{{"content_id", "c1"}}}}}), "[c1]", notFoundAnswer(), "nil",
       "nil", "request error:*", true},
      {"getCoursesWithBabyId:done:",
       [](Api& api, Report s) {
         // The id shown comes from baby_channel, a dictionary inside the answer, and not from the
         // top level as in the course map. The second value follows the same rule as there: a code
         // for the 404, nothing for the 503.
         api.getCoursesWithBabyId("4", [s](auto courses, auto code) {
           s(joined(one(courses, &YQCourseModel::channel_id), code));
         });
       },
       "GET", "/syw/v2/babies/4/courses", true, nullptr,
       FakeAnswer::json(
           {{"baby_channel", {{"channel_id", 12}}}, {"current_course", {{"course_id", 1}}}}),
       "12|nil", notFoundAnswer(), "nil|NotFound", "nil|nil",
       "request error:*, at:getCoursesWithBabyId:done:", true},
      {"getHistoryCoursesWithBabyId:index:done:",
       [](Api& api, Report s) {
         // The list sits under "pre_courses" and the cursor under "next", not under the usual
         // "items" and "next_page". On failure the cursor is "0", with the code added when the
         // service sent one. The unusual " ,at:" in the log pattern is part of the text to match.
         api.getHistoryCoursesWithBabyId("4", "20", [s](auto list, auto next, auto code) {
           s(joined(many(list, &YQOfferCourseModel::course_id), next, code));
         });
       },
       "GET", "/syw/v2/babies/4/courses/history?offset=20", true, nullptr,
       FakeAnswer::json(
           {{"pre_courses", {{{"course_id", 1}, {"course_name", "a"}}}}, {"next", 40}}),
       "[1]|40|nil", notFoundAnswer(), "nil|0|NotFound", "nil|0|nil",
       "request error:* ,at:getHistoryCoursesWithBabyId:index:done:", false},
      {"getContentOfCourse:done:",
       [](Api& api, Report s) {
         // Reads "contents" instead of "items" and gives an empty list on failure, where the other
         // list calls give none.
         api.getContentOfCourse(
             "12", [s](auto list) { s(many(list, &YQCourseContentModel::content_id)); });
       },
       "GET", "/syw/v2/courses/12/contents", true, nullptr,
       FakeAnswer::json({{"contents", {{{"content_id", "c1"}}, {{"content_id", "c2"}}}}}),
       "[c1,c2]", notFoundAnswer(), "[]", "[]",
       "request error:*, at:getContentOfCourse:done:", true},
      {"updateProgressWithCourseId:babyId:contentId:done:",
       [](Api& api, Report s) {
         // The whole answer is handed on beside the flag, also for a 404, so a caller can read the
         // code and message itself. A 503 brings no usable body and gives null.
         api.updateProgressWithCourseId("1", "4", "c9",
                                        [s](bool ok, json answer) { s(joined(ok, answer)); });
       },
       "PUT", "/syw/v2/babies/4/courses/1/contents/c9", true, nullptr,
       FakeAnswer::json({{"is_read", 1}}), R"(YES|{"is_read":1})", notFoundAnswer(),
       R"(NO|{"code":"NotFound","message":"没有找到"})", "NO|null",
       "request error = *, at:updateProgressWithCourseId:babyId:contentId:done:", false},
  };
}

using YQClassroomApiTest = ApiTableTest;
}  // namespace

TEST_F(YQClassroomApiTest, EveryOperationAsItsRowSays) { runTable(classroomRows()); }

TEST_F(YQClassroomApiTest, AMissingRequiredArgumentSendsNothingAndCallsNothingBack) {
  // A matching answer for each method and path: a call that slipped past its argument test would
  // be counted as a request and also reach the callback.
  world.service.on("*", ".*", FakeAnswer::json(json::object()));
  int calls = 0;
  auto any = [&calls](auto&&...) { ++calls; };
  const std::optional<std::string> none;
  Api api;
  api.getCourseMapWithBabyId(none, any);
  api.getCourseMapWithBabyId("4", nullptr);
  api.getCourseWithCourseId(none, any);
  api.getSectionsOfCourse(none, any);
  // Leaves out one id at a time, so each of the two is shown to be required by itself.
  api.getSectionResourceOfCourse("12", none, "2", any);
  api.getSectionResourceOfCourse(none, "34", "2", any);
  // The video and audio shortcuts take a missing course or section just as the general call does:
  // nothing is sent.
  api.getSectionVideosOfCourse(none, "34", any);
  api.getSectionAudiosOfCourse("12", none, any);
  api.getSectionTestOfCourse("12", none, any);
  api.getCourseReport(none, any);
  // Drops one id of the longer argument lists in turn while the numbers stay valid, so the refusal
  // can come only from the missing id.
  api.updateSectionReadDuration(3, "1", "2", "3", none, any);
  api.updateSectionReadDuration(3, "1", "2", none, "4", any);
  api.updateTestScore(3, "1", "2", none, "4", any);
  api.updateTestScore(3, none, "2", "5", "4", any);
  api.updateCompleteStateOfCourseId("1", "2", none, "course", any);
  api.updateCompleteStateOfCourseId("1", none, "4", "course", any);
  api.updateCompleteCourseMission(none, "1", "4", any);
  api.getChannelTheory(none, any);
  api.getChannelCourses(none, "1", any);
  // A channel's courses do not need a page, which defaults to 1, but they do need a callback; with
  // the id and page present, the null callback alone must stop the request.
  api.getChannelCourses("7", "1", nullptr);
  api.getChannels(nullptr);
  api.gethomeChannelsWithId(none, any);
  api.getBooksOfChannel(none, any);
  api.getBooksWithGoodsId(none, any);
  api.getArticlesOfBook(none, any);
  api.getHistoryCoursesWithBabyId(none, "0", any);
  // A queued callback would run only now, so the counters are read afterwards.
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(world.service.requestCount(), 0u);
  EXPECT_EQ(calls, 0);
}

// The counterpart of the test above: these three operations are left out there because they send
// even without an id or a callback.
TEST_F(YQClassroomApiTest, TheCallsWithoutArgumentTestSendWhateverTheyAreGiven) {
  const std::optional<std::string> none;
  // A missing id goes into the path as the text of nothing; a missing callback is not called.
  expectPaths<Api>({
      {[&](Api& api) { api.getCoursesWithBabyId(none, nullptr); }, "/syw/v2/babies/(null)/courses"},
      {[&](Api& api) { api.getContentOfCourse(none, nullptr); }, "/syw/v2/courses/(null)/contents"},
      {[&](Api& api) { api.updateProgressWithCourseId("1", none, "c9", nullptr); },
       "/syw/v2/babies/(null)/courses/1/contents/c9"},
  });
  // The callback of a call whose answer already arrived was simply skipped.
  EXPECT_EQ(run([](Api& api, Report s) {
              api.getContentOfCourse(std::nullopt,
                                     [s](auto list) { s(std::to_string(list.size())); });
            }),
            "0");
}

TEST_F(YQClassroomApiTest, ServiceCodesAndTheInvalidToken) {
  std::vector<json> notices;
  // The observer stores each notice's userInfo in a local vector, so the test can count the
  // notices as well as compare their content.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQApiRuquest::kInvalidTokenNotification,
      [&](const platform::Notification& n) { notices.push_back(n.userInfo); });
  auto courseMap = [](Api& api, Report s) {
    api.getCourseMapWithBabyId(
        "4", [s](auto map, auto code) { s(joined(one(map, &M::channel_id), code)); });
  };
  const json invalid = {{"code", "InvalidToken"}, {"message", "令牌无效"}};
  // An invalid token takes another way than other error codes: the callback gets "nil|nil" with no
  // code, and the full answer goes out as a notification instead.
  world.service.on("GET", ".*", FakeAnswer::json(invalid, 401));
  EXPECT_EQ(run(courseMap), "nil|nil");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], invalid);

  // The service's code, also when the error answer would map into a course map; none for an
  // answer that is no dictionary.
  const std::vector<std::pair<FakeAnswer, std::string>> cases = {
      {FakeAnswer::json({{"code", "EmptyBabyChannel"}, {"channel_id", 3}}, 400),
       "nil|EmptyBabyChannel"},
      {FakeAnswer::json(json::array({"x"}), 403), "nil|nil"},
      {FakeAnswer::empty(404), "nil|nil"},
  };
  // A 400 with EmptyBabyChannel must give its code and no map, although channel_id 3 alone could
  // be mapped. A 403 with a list and a 404 without a body have no code to read.
  for (const auto& [answer, expected] : cases) {
    world.service.on("GET", ".*", answer);
    EXPECT_EQ(run(courseMap), expected) << answer.status;
  }
  // Still the one notice from the 401; other error answers must not be announced as an invalid
  // token.
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(YQClassroomApiTest, ReportsAreYesForEvery2xxOnly) {
  auto score = [](Api& api, Report s) {
    api.updateTestScore(-5, "1", "2", "5", "4", [s](bool ok) { s(text(ok)); });
  };
  // The status alone decides: 201 and an empty 204 are a success, so no body is needed. The 302
  // gives NO even though its body says ok, because only the range from 200 to 299 counts.
  const std::vector<std::pair<FakeAnswer, std::string>> cases = {
      {FakeAnswer::json(json::object(), 201), "YES"},
      {FakeAnswer::empty(204), "YES"},
      {FakeAnswer::json({{"code", "ValidationError"}}, 400), "NO"},
      {FakeAnswer::json({{"ok", true}}, 302), "NO"},
  };
  for (const auto& [answer, expected] : cases) {
    world.service.on("PUT", ".*", answer);
    EXPECT_EQ(run(score), expected) << answer.status;
  }
  // A negative score is sent as it is, neither raised to 0 nor refused.
  EXPECT_EQ(world.service.lastRequest()->json(), json({{"score", -5}}));
}

TEST_F(YQClassroomApiTest, ListsAreNothingWhenTheyDoNotMap) {
  auto sections = [](Api& api, Report s) {
    api.getSectionsOfCourse("12",
                            [s](auto list) { s(many(list, &YQCourseSectionModel::section_id)); });
  };
  // Four ways in which a list fails. One bad entry discards the good ones with it: section 3 would
  // map, but the number 4 as a section_name turns the whole result into "nil", so callers get no
  // partial lists.
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "nil"},                                             // no "items"
      {{{"items", {{"section_id", 3}}}}, "nil"},                           // no list
      {{{"items", {{{"section_id", 3}}, {{"section_name", 4}}}}}, "nil"},  // one fails
      {json::array(), "nil"},                                              // no dictionary
  };
  for (const auto& [answer, expected] : cases) {
    world.service.on("GET", ".*", FakeAnswer::json(answer));
    // Emptied in each round, so the line examined below comes from this answer and not from an
    // earlier one.
    log.clear();
    EXPECT_EQ(run(sections), expected) << answer.dump();
    // Has to stop the test when the log is empty, because back() below needs at least one line.
    ASSERT_FALSE(log.empty()) << answer.dump();
    EXPECT_NE(log.back().find("getSectionsOfCourse:done:"), std::string::npos) << log.back();
  }
}

TEST_F(YQClassroomApiTest, HomeAnswersOfOtherShapes) {
  // The home channels also come as a bare list.
  world.service.on("GET", "/syw/v2/channels/7/children",
                   FakeAnswer::json({{{"channel_id", "c1"}}, {{"channel_id", "c2"}}}));
  // The same ids as in the table row, now without the "items" wrapper, must give the same result;
  // both shapes have to stay supported.
  EXPECT_EQ(run([](Api& api, Report s) {
              api.gethomeChannelsWithId(
                  "7", [s](auto list) { s(many(list, &YQChannelModel::channel_id)); });
            }),
            "[c1,c2]");

  // The parent channels need a dictionary: a list gives neither value.
  world.service.on("GET", "/syw/v2/channels/parents", FakeAnswer::json({{{"channel_id", "c1"}}}));
  // The answer holds a channel that would map, so "nil|nil" comes from the shape alone.
  EXPECT_EQ(run([](Api& api, Report s) {
              api.getChannels([s](auto list, auto fallback) {
                s(joined(many(list, &YQChannelModel::channel_id),
                         one(fallback, &YQChannelModel::channel_id)));
              });
            }),
            "nil|nil");

  // Missing channel facts are empty texts; numbers come as their text.
  world.service.on(
      "GET", "/syw/v2/channels/7/books",
      FakeAnswer::json(
          {{"items", json::array()}, {"channel_name", 12}, {"introduce_img", nullptr}}));
  // The number 12 arrives as "12", the null introduce_img and the absent fit_age both as empty
  // text. The keys exist in each case, so callers may use at() without it throwing.
  EXPECT_EQ(run([](Api& api, Report s) {
              api.getBooksOfChannel("7", [s](auto list, auto facts) {
                ASSERT_TRUE(facts);
                // The brackets make empty texts visible: "[]" stands here for an empty fact, while
                // the "[]" at the front is the empty list of books.
                s(joined(many(list, &YQBookOfChannelModel::isbn_id), facts->at("channel_name"),
                         "[" + facts->at("fit_age") + "]", "[" + facts->at("introduce_img") + "]"));
              });
            }),
            "[]|12|[]|[]");
}

TEST_F(YQClassroomApiTest, CourseContentsAreNeverNothing) {
  auto contents = [](Api& api, Report s) {
    api.getContentOfCourse("12",
                           [s](auto list) { s(many(list, &YQCourseContentModel::content_id)); });
  };
  // A failed mapping gives an empty list here, never "nil". The content_id 5, a number, makes even
  // c1 disappear, and a list under "items" is not looked at. A null is_read does no harm, so c2 is
  // kept.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"contents", json::array()}}, "[]"},
      {{{"contents", {{{"content_id", "c1"}}, {{"content_id", 5}}}}}, "[]"},
      {{{"items", {{{"content_id", "c1"}}}}}, "[]"},
      {{{"contents", {{{"content_id", "c2"}, {"is_read", nullptr}}}}}, "[c2]"},
  };
  for (const auto& [answer, expected] : cases) {
    world.service.on("GET", ".*", FakeAnswer::json(answer));
    EXPECT_EQ(run(contents), expected) << answer.dump();
  }
}

TEST_F(YQClassroomApiTest, PagingCursors) {
  auto history = [](const std::optional<std::string>& index) {
    // Captures the index by value, because the returned lambda is used after the parameter of the
    // outer one is gone.
    return [index](Api& api, Report s) {
      api.getHistoryCoursesWithBabyId("4", index, [s](auto list, auto next, auto code) {
        s(joined(many(list, &YQOfferCourseModel::course_id), next, code));
      });
    };
  };
  // Without "next" the cursor is the text of nothing; a failure restarts at "0" whatever the
  // offset asked for.
  world.service.on("GET", ".*", FakeAnswer::json({{"pre_courses", json::array()}}));
  // A missing offset is sent as 0, but the cursor comes from the answer: with no "next" in it the
  // result is "(null)" and not the offset asked for.
  EXPECT_EQ(run(history(std::nullopt)), "[]|(null)|nil");
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/babies/4/courses/history?offset=0");
  world.service.stop();
  // Offset 60 was asked for and the cursor still comes back as "0", so a caller that pages on
  // after a failure starts from the beginning.
  EXPECT_EQ(run(history("60")), "nil|0|nil");
}

TEST_F(YQClassroomApiTest, ValuesStayInsideTheirPlaceOfThePath) {
  world.service.on("*", ".*", FakeAnswer::json(json::object()));
  // The id tries to end the path and add its own query, the page to add a second parameter. The
  // callback only reports the cursor, which is "(null)" for the empty dictionary.
  EXPECT_EQ(run([](Api& api, Report s) {
              api.getChannelCourses("7/courses?page=9", "2&x=1",
                                    [s](auto, auto next, auto) { s(next); });
            }),
            "(null)");
  const auto request = world.service.lastRequest();
  // Decoded, the id reads as it was passed in, with the real "/courses" of the template still
  // after it.
  EXPECT_EQ(request->path, "/syw/v2/channels/7/courses?page=9/courses");
  // Raw, the slash is %2F and the question mark %3F, so the id stays one segment; the ampersand in
  // the page is %26 and x does not become a parameter.
  EXPECT_EQ(request->target, "/syw/v2/channels/7%2Fcourses%3Fpage%3D9/courses?page=2%26x%3D1");
}

TEST_F(YQClassroomApiTest, DestroyingTheApiCancelsOnlyItsLatestCall) {
  // The delay of 0.2 keeps the first call unanswered while the object is destroyed; with an
  // instant answer the test would say nothing about a call in progress.
  world.service.on("GET", "/syw/v2/course/1", FakeAnswer::json({{"course_id", 1}}).after(0.2));
  world.service.on("GET", "/syw/v2/course/2", FakeAnswer::noAnswer());
  auto api = std::make_unique<Api>();
  std::vector<std::string> got;
  for (const char* id : {"1", "2"}) {
    // got is captured by reference and the callbacks run after the api is gone, so got must stay
    // alive until both have reported; the waits below see to that.
    api->getCourseWithCourseId(
        id, [&got](auto course) { got.push_back(one(course, &YQOfferCourseModel::course_id)); });
  }
  // Destroying the object before both requests have arrived would leave open which of them was
  // running.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 2; }));
  api.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return got.size() == 2; }));
  // The cancelled call and the delayed answer may finish in either order. Sorting makes the
  // comparison independent of it, and "1" sorts before "nil".
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"1", "nil"}));
}

TEST_F(YQClassroomApiTest, AnIdOfDotsStaysOneSegmentOfThePath) {
  // Ids may come from opened links: "." or ".." must not walk up the service's path.
  world.service.on("*", ".*", FakeAnswer::json(json::object()));
  // Only a segment that is exactly "." or ".." has its dots written as %2E. Three dots or a dot
  // inside a name mean nothing special in a path and stay as they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"..", "/syw/v2/babies/%2E%2E/coursemap"},
      {".", "/syw/v2/babies/%2E/coursemap"},
      {"...", "/syw/v2/babies/.../coursemap"},
      {"a.b", "/syw/v2/babies/a.b/coursemap"},
  };
  for (const auto& [id, target] : cases) {
    // Copies the id into the lambda under its own name, since a structured binding cannot be
    // captured directly before C++20.
    EXPECT_EQ(run([id = id](Api& api, Report s) {
                api.getCourseMapWithBabyId(id, [s](auto, auto) { s("done"); });
              }),
              "done");
    EXPECT_EQ(world.service.lastRequest()->target, target) << id;
  }
  const std::optional<std::string> dots = "..";
  // One of the calls without an argument test gets the same id. This compares the path, in which
  // the dots read as "..", so the check is that the "courses" segment is still in front of them.
  expectPaths<Api>({
      {[&](Api& api) { api.getContentOfCourse(dots, nullptr); }, "/syw/v2/courses/../contents"},
  });
  // Looks through the requests sent so far for the paths that resolved dots would give:
  // /syw/v2/babies/../coursemap would shrink to /syw/v2/coursemap, and the contents call to
  // /syw/v2/contents.
  for (const auto& request : world.service.requests()) {
    EXPECT_NE(request.path, "/syw/v2/coursemap");
    EXPECT_NE(request.path, "/syw/v2/contents");
  }
}

}  // namespace yq_classroom_api_test
