/*
 * Fetches courses with their sections and materials, channels and their books, and sends a child's
 * progress back with PUT calls. Methods that require ids return silently when one is absent;
 * otherwise a method lists the path arguments in placeholder order and hands request its reply
 * handlers. These give the result of a failed call, decode a 200 and, in some methods, read
 * another status too. The wholeRecord and listOf helpers build the decoders for plain answers,
 * while calls with several results bundle them in a tuple that spread unpacks for the callback.
 * The constants are the only data shared between calls.
 */
#include "service/YQClassroomApi.h"

#include <tuple>
#include <utility>

using nlohmann::json;
using Verb = YQApiOperation::Verb;
namespace replies = YQApiReplies;

namespace {
// The failure log lines, as each group of operations words them.
constexpr const char* kLog = "request error = %@, at:%@";
constexpr const char* kMapLog = "reqeust error = %@, at:%@";
constexpr const char* kHomeLog = "request error:%@, at:%@";
constexpr const char* kShortLog = "request error:%@";
constexpr const char* kHistoryLog = "request error:%@ ,at:%@";

// name, verb, path, prefix, token, overlay, failure log
// clang-format off
const YQApiOperation kCourseMap{"getCourseMapWithBabyId:done:", Verb::Get, "syw/%@/babies/%@/coursemap", 1, true, true, kMapLog};
// The path has the singular "course", where the section, resource and report paths use "courses".
const YQApiOperation kCourse{"getCourseWithCourseId:done:", Verb::Get, "syw/%@/course/%@", 1, true, false, kLog};
const YQApiOperation kSections{"getSectionsOfCourse:done:", Verb::Get, "syw/%@/courses/%@/sections", 1, true, true, kLog};
// The last placeholder is the type, after course and section: course "7", section "3" and type "2"
// give "syw/v2/courses/7/sections/3/resources/2".
const YQApiOperation kResources{"getSectionResourceOfCourse:sectionId:type:done:", Verb::Get, "syw/%@/courses/%@/sections/%@/resources/%@", 1, true, true, kLog};
const YQApiOperation kPractices{"getSectionTestOfCourse:sectionId:done:", Verb::Get, "syw/%@/courses/%@/sections/%@/practices", 1, true, true, kLog};
const YQApiOperation kReport{"getCourseReport:done:", Verb::Get, "syw/%@/courses/%@/reports", 1, true, true, kLog};
const YQApiOperation kReadDuration{"updateSectionReadDuration:ofCourseId:sectionId:resourceId:babyId:done:", Verb::Put, "syw/%@/babies/%@/courses/%@/sections/%@/resources/%@", 1, true, false, kLog};
const YQApiOperation kTestScore{"updateTestScore:courseId:sectionId:testId:babyId:done:", Verb::Put, "syw/%@/babies/%@/courses/%@/sections/%@/practices/%@", 1, true, false, kLog};
const YQApiOperation kCompleteState{"updateCompleteStateOfCourseId:sectionId:babyId:from:done:", Verb::Put, "syw/%@/babies/%@/courses/%@/sections/%@", 1, true, false, kLog};
const YQApiOperation kCompleteMission{"updateCompleteCourseMission:courseId:babyId:done:", Verb::Put, "syw/%@/babies/%@/courses/%@/missions/%@", 1, true, false, kLog};
const YQApiOperation kTheory{"getChannelTheory:done:", Verb::Get, "syw/%@/channels/%@/theory", 1, true, true, kMapLog};
const YQApiOperation kTheoryCourses{"getChannelCourses:page:done:", Verb::Get, "syw/%@/channels/%@/courses?page=%@", 1, true, true, kMapLog};
// This and kHomeChannels are the only operations here sent without a token.
const YQApiOperation kChannels{"getChannels:", Verb::Get, "syw/%@/channels/parents", 1, false, false, kShortLog};
const YQApiOperation kHomeChannels{"gethomeChannelsWithId:done:", Verb::Get, "syw/%@/channels/%@/children", 1, false, false, kShortLog};
const YQApiOperation kChannelBooks{"getBooksOfChannel:done:", Verb::Get, "syw/%@/channels/%@/books", 1, true, true, kHomeLog};
// Same path and method name as kGoodsBooks of the books API, but the answer is mapped to
// YQBookOfChannelModel and the call has a failure log line.
const YQApiOperation kClassroomGoodsBooks{"getBooksWithGoodsId:done:", Verb::Get, "syw/%@/goods/%@/books", 1, true, true, kShortLog};
const YQApiOperation kClassroomBookArticles{"getArticlesOfBook:done:", Verb::Get, "syw/%@/books/%@/contents", 1, true, true, kShortLog};
const YQApiOperation kCourses{"getCoursesWithBabyId:done:", Verb::Get, "syw/%@/babies/%@/courses", 1, true, true, kHomeLog};
const YQApiOperation kHistoryCourses{"getHistoryCoursesWithBabyId:index:done:", Verb::Get, "syw/%@/babies/%@/courses/history?offset=%@", 1, true, false, kHistoryLog};
const YQApiOperation kCourseContents{"getContentOfCourse:done:", Verb::Get, "syw/%@/courses/%@/contents", 1, true, true, kHomeLog};
const YQApiOperation kContentProgress{"updateProgressWithCourseId:babyId:contentId:done:", Verb::Put, "syw/%@/babies/%@/courses/%@/contents/%@", 1, true, false, kLog};
// clang-format on

// One record from the whole answer.
template <class T>
std::function<std::shared_ptr<T>(const json&)> wholeRecord(const YQApiOperation& operation) {
  // Holds a reference, not a copy, so the operation must outlive the request, as the namespace
  // constants do. There is no shape check: whatever a 200 brings goes to replies::record.
  return [&operation](const json& answer) { return replies::record<T>(operation, answer); };
}

// The records of `key`; with `objectOnly`, an answer that is no dictionary gives nothing
// without a mapping error.
template <class T>
std::function<std::optional<replies::List<T>>(const json&)> listOf(const YQApiOperation& operation,
                                                                   const char* key = "items",
                                                                   bool objectOnly = false) {
  // The key is captured as a bare pointer and the operation by reference. Pass a string literal
  // and a namespace constant, since the decoder may outlast anything shorter-lived.
  return [&operation, key, objectOnly](const json& answer) -> std::optional<replies::List<T>> {
    if (objectOnly && !answer.is_object()) return std::nullopt;
    return replies::listAt<T>(operation, answer, key);
  };
}

}  // namespace

// Lesson road.

void YQClassroomApi::getCourseMapWithBabyId(
    const Text& babyId, std::function<void(std::shared_ptr<YQCourseMapModel>, Text)> done) {
  if (!babyId || !done) return;
  using Result = std::tuple<std::shared_ptr<YQCourseMapModel>, Text>;
  // The two values tell the outcomes apart: a 200 gives the map and no code, another status gives
  // no map and the code of its answer, a failed call gives neither. A 200 that does not map also
  // ends with neither.
  request<Result>(
      kCourseMap, {*babyId}, std::nullopt,
      {Result{},
       [](const json& answer) {
         return Result{replies::record<YQCourseMapModel>(kCourseMap, answer), std::nullopt};
       },
       [](int, const json& answer) {
         return Result{nullptr, replies::code(answer)};
       }},
      spread(std::move(done)));
}

void YQClassroomApi::getCourseWithCourseId(
    const Text& courseId, std::function<void(std::shared_ptr<YQOfferCourseModel>)> done) {
  if (!courseId || !done) return;
  request<std::shared_ptr<YQOfferCourseModel>>(kCourse, {*courseId}, std::nullopt,
                                               {nullptr, wholeRecord<YQOfferCourseModel>(kCourse)},
                                               std::move(done));
}

void YQClassroomApi::getSectionsOfCourse(
    const Text& courseId, std::function<void(OptionalList<YQCourseSectionModel>)> done) {
  if (!courseId || !done) return;
  request<OptionalList<YQCourseSectionModel>>(
      kSections, {*courseId}, std::nullopt, {std::nullopt, listOf<YQCourseSectionModel>(kSections)},
      std::move(done));
}

void YQClassroomApi::getSectionResourceOfCourse(
    const Text& courseId, const Text& sectionId, const Text& type,
    std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  if (!courseId || !sectionId || !done) return;
  // Type is the one argument not checked above: an absent one goes into the path as "(null)" and
  // does not stop the call.
  request<OptionalList<YQCourseResourceModel>>(
      kResources, {*courseId, *sectionId, orNull(type)}, std::nullopt,
      {std::nullopt, listOf<YQCourseResourceModel>(kResources)}, std::move(done));
}

void YQClassroomApi::getSectionVideosOfCourse(
    const Text& courseId, const Text& sectionId,
    std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  // Section videos are the resources of type "2", and audios below those of type "3"; the checks
  // on ids and callback happen in the shared method.
  getSectionResourceOfCourse(courseId, sectionId, "2", std::move(done));
}

void YQClassroomApi::getSectionAudiosOfCourse(
    const Text& courseId, const Text& sectionId,
    std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  getSectionResourceOfCourse(courseId, sectionId, "3", std::move(done));
}

void YQClassroomApi::getSectionTestOfCourse(
    const Text& courseId, const Text& sectionId,
    std::function<void(OptionalList<YQCourseTestModel>)> done) {
  if (!courseId || !sectionId || !done) return;
  request<OptionalList<YQCourseTestModel>>(kPractices, {*courseId, *sectionId}, std::nullopt,
                                           {std::nullopt, listOf<YQCourseTestModel>(kPractices)},
                                           std::move(done));
}

void YQClassroomApi::getCourseReport(
    const Text& courseId, std::function<void(std::shared_ptr<YQCourseReportModel>)> done) {
  if (!courseId || !done) return;
  // The report is the whole answer and not a member of it, hence wholeRecord.
  request<std::shared_ptr<YQCourseReportModel>>(
      kReport, {*courseId}, std::nullopt, {nullptr, wholeRecord<YQCourseReportModel>(kReport)},
      std::move(done));
}

// Every path under "babies" puts the child first, whatever the order of the arguments.

void YQClassroomApi::updateSectionReadDuration(std::int64_t duration, const Text& courseId,
                                               const Text& sectionId, const Text& resourceId,
                                               const Text& babyId, std::function<void(bool)> done) {
  // Each id fills a path segment, so one absent id sends nothing, and the callback is then never
  // run.
  if (!courseId || !sectionId || !resourceId || !babyId || !done) return;
  // Child "5", course "7", section "3" and resource "9" give
  // "syw/v2/babies/5/courses/7/sections/3/resources/9". All four are strings, so the compiler
  // would not notice a swap.
  request<bool>(kReadDuration, {*babyId, *courseId, *sectionId, *resourceId},
                json{{"duration", duration}}, yesOn200(), std::move(done));
}

void YQClassroomApi::updateTestScore(std::int64_t score, const Text& courseId,
                                     const Text& sectionId, const Text& testId, const Text& babyId,
                                     std::function<void(bool)> done) {
  if (!courseId || !sectionId || !testId || !babyId || !done) return;
  // Same order as above with the test id last, under "practices". The score goes out as a JSON
  // number with no range check.
  request<bool>(kTestScore, {*babyId, *courseId, *sectionId, *testId}, json{{"score", score}},
                yesOn200(), std::move(done));
}

void YQClassroomApi::updateCompleteStateOfCourseId(const Text& courseId, const Text& sectionId,
                                                   const Text& babyId, const Text& from,
                                                   std::function<void(bool)> done) {
  if (!courseId || !sectionId || !babyId || !done) return;
  // The body holds nothing but "course_from", which is "course" when the caller gives none. No
  // field in it states completion; the request itself does.
  request<bool>(kCompleteState, {*babyId, *courseId, *sectionId},
                json{{"course_from", from.value_or("course")}}, yesOn200(), std::move(done));
}

void YQClassroomApi::updateCompleteCourseMission(const Text& missionId, const Text& courseId,
                                                 const Text& babyId,
                                                 std::function<void(bool)> done) {
  if (!missionId || !courseId || !babyId || !done) return;
  // The mission comes first among the parameters but last in the path, and this PUT has no body.
  request<bool>(kCompleteMission, {*babyId, *courseId, *missionId}, std::nullopt, yesOn200(),
                std::move(done));
}

void YQClassroomApi::getChannelTheory(
    const Text& channelId, std::function<void(std::shared_ptr<YQChannelTheoryModel>)> done) {
  if (!channelId || !done) return;
  request<std::shared_ptr<YQChannelTheoryModel>>(
      kTheory, {*channelId}, std::nullopt, {nullptr, wholeRecord<YQChannelTheoryModel>(kTheory)},
      std::move(done));
}

void YQClassroomApi::getChannelCourses(
    const Text& channelId, const Text& page,
    std::function<void(OptionalList<YQChannelTheoryCourseModel>, std::string, std::string)> done) {
  if (!channelId || !done) return;
  using Result = std::tuple<OptionalList<YQChannelTheoryCourseModel>, std::string, std::string>;
  // Both the 200 handler and the one for other statuses read these two texts, so they share this
  // helper and the order next_page, sort_by_stage.
  auto texts = [](const json& answer) {
    return std::pair{replies::text(answer, "next_page"), replies::text(answer, "sort_by_stage")};
  };
  // An absent page becomes "1" here, not the "0" that the history call uses for its index.
  request<Result>(kTheoryCourses, {*channelId, page.value_or("1")}, std::nullopt,
                  {Result{std::nullopt, "-1", "0"},
                   [texts](const json& answer) {
                     auto [next, sort] = texts(answer);
                     return Result{
                         replies::listAt<YQChannelTheoryCourseModel>(kTheoryCourses, answer), next,
                         sort};
                   },
                   [texts](int, const json& answer) {
                     // Another status still passes on the answer's own texts; only a failed call,
                     // which has no answer to read, gets the fixed "-1" and "0".
                     auto [next, sort] = texts(answer);
                     return Result{std::nullopt, next, sort};
                   }},
                  spread(std::move(done)));
}

// Classroom home.

void YQClassroomApi::getChannels(
    std::function<void(OptionalList<YQChannelModel>, std::shared_ptr<YQChannelModel>)> done) {
  if (!done) return;
  using Result = std::tuple<OptionalList<YQChannelModel>, std::shared_ptr<YQChannelModel>>;
  request<Result>(kChannels, {}, std::nullopt,
                  {Result{},
                   [](const json& answer) -> Result {
                     if (!answer.is_object()) return {};
                     // List and default channel are mapped separately, so the callback can get one
                     // without the other.
                     return {
                         replies::listAt<YQChannelModel>(kChannels, answer),
                         replies::recordAt<YQChannelModel>(kChannels, answer, "default_channel")};
                   }},
                  spread(std::move(done)));
}

void YQClassroomApi::gethomeChannelsWithId(const Text& channelId,
                                           std::function<void(OptionalList<YQChannelModel>)> done) {
  if (!channelId || !done) return;
  request<OptionalList<YQChannelModel>>(
      kHomeChannels, {*channelId}, std::nullopt,
      {std::nullopt,
       [](const json& answer) {
         // Either a dictionary with the channels under "items" or the bare list of them.
         return answer.is_object() ? replies::listAt<YQChannelModel>(kHomeChannels, answer)
                                   : replies::list<YQChannelModel>(kHomeChannels, answer);
       }},
      std::move(done));
}

void YQClassroomApi::getBooksOfChannel(
    const Text& channelId,
    std::function<void(OptionalList<YQBookOfChannelModel>, std::optional<ChannelFacts>)> done) {
  if (!channelId || !done) return;
  using Result = std::tuple<OptionalList<YQBookOfChannelModel>, std::optional<ChannelFacts>>;
  request<Result>(
      kChannelBooks, {*channelId}, std::nullopt,
      {Result{},
       [](const json& answer) -> Result {
         // Without a dictionary there are no facts either, so the callback gets the same two empty
         // values as after a failed call.
         if (!answer.is_object()) return {};
         ChannelFacts facts;
         // Each of the three keys gets an entry, "" for an absent or null value, so a reader of
         // the facts finds them all. With {"fit_age": "3", "channel_name": null} only "fit_age"
         // has text.
         for (const char* key : {"introduce_img", "fit_age", "channel_name"}) {
           const auto found = answer.find(key);
           const bool missing = found == answer.end() || found->is_null();
           facts[key] = missing ? "" : replies::text(answer, key);
         }
         // The facts are delivered even when the books fail to map.
         return {replies::listAt<YQBookOfChannelModel>(kChannelBooks, answer), std::move(facts)};
       }},
      spread(std::move(done)));
}

void YQClassroomApi::getBooksWithGoodsId(
    const Text& goodsId, std::function<void(OptionalList<YQBookOfChannelModel>)> done) {
  if (!goodsId || !done) return;
  // "items" is already the default key, spelled out only to reach objectOnly. That flag keeps a
  // list or null answer out of listAt, while a dictionary without usable items still goes there.
  request<OptionalList<YQBookOfChannelModel>>(
      kClassroomGoodsBooks, {*goodsId}, std::nullopt,
      {std::nullopt, listOf<YQBookOfChannelModel>(kClassroomGoodsBooks, "items", true)},
      std::move(done));
}

void YQClassroomApi::getArticlesOfBook(
    const Text& bookId, std::function<void(OptionalList<YQArticleOfBookModel>)> done) {
  if (!bookId || !done) return;
  request<OptionalList<YQArticleOfBookModel>>(
      kClassroomBookArticles, {*bookId}, std::nullopt,
      {std::nullopt, listOf<YQArticleOfBookModel>(kClassroomBookArticles, "items", true)},
      std::move(done));
}

void YQClassroomApi::getCoursesWithBabyId(
    const Text& babyId, std::function<void(std::shared_ptr<YQCourseModel>, Text)> done) {
  using Result = std::tuple<std::shared_ptr<YQCourseModel>, Text>;
  // No check comes first: an absent child id is sent as "(null)". The results read as in
  // getCourseMapWithBabyId, where only a status other than 200 can bring a code.
  request<Result>(kCourses, {orNull(babyId)}, std::nullopt,
                  {Result{},
                   [](const json& answer) {
                     return Result{replies::record<YQCourseModel>(kCourses, answer), std::nullopt};
                   },
                   [](int, const json& answer) {
                     return Result{nullptr, replies::code(answer)};
                   }},
                  spread(std::move(done)));
}

void YQClassroomApi::getHistoryCoursesWithBabyId(
    const Text& babyId, const Text& index,
    std::function<void(OptionalList<YQOfferCourseModel>, std::string, Text)> done) {
  if (!babyId || !done) return;
  using Result = std::tuple<OptionalList<YQOfferCourseModel>, std::string, Text>;
  request<Result>(
      kHistoryCourses, {*babyId, index.value_or("0")}, std::nullopt,
      {Result{std::nullopt, "0", std::nullopt},
       [](const json& answer) {
         // These courses sit under "pre_courses" and the following offset under "next", not under
         // the "items" and "next_page" of getChannelCourses. The code stays empty after a 200.
         return Result{replies::listAt<YQOfferCourseModel>(kHistoryCourses, answer, "pre_courses"),
                       replies::text(answer, "next"), std::nullopt};
       },
       [](int, const json& answer) {
         // Another status sets the next value to "0" and does not read it from the answer, unlike
         // getChannelCourses; only the code comes from there.
         return Result{std::nullopt, "0", replies::code(answer)};
       }},
      spread(std::move(done)));
}

void YQClassroomApi::getContentOfCourse(const Text& courseId,
                                        std::function<void(List<YQCourseContentModel>)> done) {
  // The callback takes a plain list, so every outcome must end in one: a failed call and another
  // status give the empty first value.
  request<List<YQCourseContentModel>>(
      kCourseContents, {orNull(courseId)}, std::nullopt,
      {{},
       [](const json& answer) {
         // Turns a list that did not map into an empty one, since the callback cannot receive
         // nothing; the caller cannot tell this from a course without contents.
         auto mapped = replies::listAt<YQCourseContentModel>(kCourseContents, answer, "contents");
         return mapped ? std::move(*mapped) : List<YQCourseContentModel>();
       }},
      std::move(done));
}

void YQClassroomApi::updateProgressWithCourseId(const Text& courseId, const Text& babyId,
                                                const Text& contentId,
                                                std::function<void(bool, json)> done) {
  using Result = std::tuple<bool, json>;
  // Reordered for the path, child first. Absent ids are sent as "(null)" and not refused, and the
  // PUT has no body.
  request<Result>(kContentProgress, {orNull(babyId), orNull(courseId), orNull(contentId)},
                  std::nullopt,
                  {Result{false, nullptr},
                   [](const json& answer) {
                     // Any 200 counts as success, whatever its content, and the whole answer goes
                     // along unmapped.
                     return Result{true, answer};
                   },
                   [](int, const json& answer) {
                     // Keeps the answer of another status for the caller, whereas a failed call
                     // brings false with null.
                     return Result{false, answer};
                   }},
                  spread(std::move(done)));
}
