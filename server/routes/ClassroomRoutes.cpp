// The lesson road (course map, courses, sections, resources, practices, reports and the four
// progress reports), channels, channel books and the classroom home's courses.
#include <algorithm>
#include <numeric>

#include "server/Call.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// Joins the parts with ":" into a document id, so child "7", course "12" and section "3" give
// "7:12:3". The progress reports write under these ids and the readers look them up again, so both
// sides must pass the same parts in the same order: child, course, then the step. A different
// order finds nothing and the step reads as not done.
std::string key(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ":") + part;
  return out;
}

// The courses answer holds this many finished courses; the history pages hold the older ones.
constexpr std::size_t kLatestPastCourses = 2;

// Declared ahead because babyCourses calls it before its definition at the end of this namespace.
std::vector<json> channelsWhere(Call& call, const std::string& parent);

// The order in which the store lists the courses is the order of the lesson road: currentIndex,
// the course map and the past courses all work by position in this vector. Sorting or filtering it
// differently in one caller would shift what counts as open, current or past.
std::vector<json> coursesOf(Call& call, const std::string& channelId) {
  return call.store().list(
      "course", [&](const json& course) { return textOf(course, "channel_id") == channelId; });
}

std::vector<json> sectionsOf(Call& call, const std::string& courseId) {
  return call.store().list(
      "section", [&](const json& section) { return textOf(section, "course_id") == courseId; });
}

// The mere presence of the document marks the section as done; its fields are not looked at. The
// id must match the one completeSection writes.
bool sectionDone(Call& call, const std::string& babyId, const std::string& courseId,
                 const std::string& sectionId) {
  return call.store().get("section_done", key({babyId, courseId, sectionId})).has_value();
}

// Walks the sections the course has now and not the stored reports, so a report for a section that
// is no longer listed adds nothing and the result cannot exceed the section count.
long long completedSections(Call& call, const std::string& babyId, const json& course) {
  long long done = 0;
  for (const auto& section : sectionsOf(call, textOf(course, "course_id"))) {
    // The bool adds 1 for a done section and 0 otherwise.
    done += sectionDone(call, babyId, textOf(course, "course_id"), textOf(section, "section_id"));
  }
  return done;
}

// The missions live inside the course document. This works on a copy of that array, so the child's
// own flags go into the answer and not into the course, which all children share. A course without
// missions gives an empty array.
json missionsOf(Call& call, const std::string& babyId, const json& course) {
  json missions = course.value("missions", json::array());
  for (auto& mission : missions) {
    mission["is_completed"] =
        call.store()
                .get("mission_done",
                     key({babyId, textOf(course, "course_id"), textOf(mission, "mission_id")}))
                .has_value()
            ? 1
            : 0;
  }
  return missions;
}

// The first course of a channel that the child has not completed (its index; size when none).
std::size_t currentIndex(Call& call, const std::string& babyId, const std::vector<json>& courses) {
  for (std::size_t i = 0; i < courses.size(); ++i) {
    // The cast puts the size in the signed type that completedSections returns, which keeps the
    // comparison below between like types.
    const auto sections =
        static_cast<long long>(sectionsOf(call, textOf(courses[i], "course_id")).size());
    // A course without sections cannot be completed, so the road stops there. With section counts
    // 3, 3, 2 and completed counts 3, 1, 0 the answer is 1; a later course that is already
    // complete does not move it.
    if (sections == 0 || completedSections(call, babyId, courses[i]) < sections) return i;
  }
  // One past the last index means that all is finished. Callers must compare the result with the
  // size before they use it as an index.
  return courses.size();
}

// Tells two failures apart: a child that has not been given a channel gets the EmptyBabyChannel
// error, while a channel id that is set goes through the usual lookup and its refusal.
json channelOfBaby(Call& call, const json& baby) {
  const std::string channelId = textOf(baby, "channel_id");
  if (channelId.empty()) {
    throw ServiceError(400, "EmptyBabyChannel", "the child has no channel yet");
  }
  return required(call, "channel", channelId, "channel");
}

// Builds the answer on a copy of the child's channel document, so the channel's own fields stay at
// the top level and the courses and the current and next ids are added beside them.
Answer courseMap(Call& call) {
  const json baby = ownBaby(call, call.path("baby_id"));
  const std::string babyId = textOf(baby, "baby_id");
  json map = channelOfBaby(call, baby);
  const auto courses = coursesOf(call, textOf(map, "channel_id"));
  const std::size_t current = currentIndex(call, babyId, courses);
  json list = json::array();
  for (std::size_t i = 0; i < courses.size(); ++i) {
    const json& course = courses[i];
    // The fields read with [] must exist in each course document, since reading a missing key of a
    // const json is undefined. Courses up to and including the current one are open: with five
    // courses and current 2, indexes 0, 1 and 2 get "1" and the rest "0". When all are finished,
    // current equals the size and each course is open.
    list.push_back({{"course_number", course["course_number"]},
                    {"course_id", course["course_id"]},
                    {"course_name", course["course_name"]},
                    {"course_icon", course["course_icon"]},
                    {"icon_coordinate", course["icon_coordinate"]},
                    {"background_img", course["background_img"]},
                    {"section_count", sectionsOf(call, textOf(course, "course_id")).size()},
                    {"completed_section_count", completedSections(call, babyId, course)},
                    {"is_open", i <= current ? "1" : "0"},
                    {"missions", missionsOf(call, babyId, course)},
                    {"attachments", course.value("attachments", json::array())}});
  }
  const bool finished = current >= courses.size();
  map["courses"] = list;
  // The finished test has to come before the index, because current is then one past the end. An
  // empty id tells that no course is left.
  map["current_course_id"] = finished ? "" : textOf(courses[current], "course_id");
  // The stage is taken from the channel, not from the current course.
  map["current_course_stage"] = textOf(map, "stage");
  // Adding 1 before the comparison covers both ends: with three courses, current 2 (the last one)
  // and current 3 (all finished) both give an empty id.
  map["next_course_id"] =
      current + 1 < courses.size() ? textOf(courses[current + 1], "course_id") : "";
  return Answer::ok(map);
}

// A course as the classroom home and the course page read it.
json offerCourse(Call& call, const std::string& babyId, json course) {
  // The course is taken by value, so the counts and flags added below stay in this answer and do
  // not reach the caller's course.
  const std::string courseId = textOf(course, "course_id");
  course["section_count"] = sectionsOf(call, courseId).size();
  // The course page asks for its report once the two counts meet.
  course["completed_section_count"] = completedSections(call, babyId, course);
  // The list is kept because it serves twice, for the total and for the count of read contents.
  const auto contents = call.store().list(
      "content", [&](const json& content) { return textOf(content, "course_id") == courseId; });
  course["content_count"] = contents.size();
  // The contents the child has read.
  course["completed_content_count"] =
      std::count_if(contents.begin(), contents.end(), [&](const json& content) {
        // A content counts as read when contentProgress has stored a document under this same id.
        return call.store()
            .get("content_read", key({babyId, courseId, textOf(content, "content_id")}))
            .has_value();
      });
  course["missions"] = missionsOf(call, babyId, course);
  course["is_next_channel"] = 0;
  // Zero is the default, meaning no wait; babyCourses replaces it on the coming course when the
  // child's document carries an interval.
  course["next_course_interval"] = 0;
  course.erase("icon_coordinate");  // the course map's, not a course page's
  return course;
}

// The path names no child, so the counts are those of the selected child.
Answer course(Call& call) {
  json course = required(call, "course", call.path("course_id"), "course");
  return Answer::ok(offerCourse(call, selectedBabyId(call), course));
}

Answer sections(Call& call) {
  const std::string courseId = call.path("course_id");
  // Called for its refusal alone: without it an unknown course would be answered with an empty
  // list.
  required(call, "course", courseId, "course");
  const std::string babyId = selectedBabyId(call);
  json items = json::array();
  // Each section is a copy, which lets the child's flag be added without changing the stored
  // section.
  for (auto section : sectionsOf(call, courseId)) {
    section["is_completed"] =
        sectionDone(call, babyId, courseId, textOf(section, "section_id")) ? 1 : 0;
    items.push_back(section);
  }
  return Answer::ok({{"items", items}});
}

// Fetches the section of the path and makes sure that it belongs to the course of the path. The
// progress ids hold both, and the readers build them from a course and its own sections, so a
// report that paired a section with another course would be stored where no reader looks.
json sectionOf(Call& call) {
  json section = required(call, "section", call.path("section_id"), "section");
  if (textOf(section, "course_id") != call.path("course_id")) {
    // A section of another course gets a not-found error, as if it did not exist under this
    // course.
    throw ServiceError::notFound("section " + call.path("section_id"));
  }
  return section;
}

Answer resources(Call& call) {
  // The section itself is not needed here; the call refuses a section that does not fit the course
  // before anything is listed.
  sectionOf(call);
  const std::string type = call.path("type");
  // The type is compared as text, so "02" is refused. The report counts type "3" as audio and the
  // others as video.
  if (type != "2" && type != "3") throw ServiceError::badInput("type", "must be 2 or 3");
  return Answer::ok({{"items", call.store().list("resource", [&](const json& resource) {
                        return textOf(resource, "section_id") == call.path("section_id") &&
                               textOf(resource, "resource_type") == type;
                      })}});
}

Answer practices(Call& call) {
  sectionOf(call);
  return Answer::ok({{"items", call.store().list("practice", [&](const json& practice) {
                        return textOf(practice, "section_id") == call.path("section_id");
                      })}});
}

// Gathers, section by section, the sentences to repeat, the saved scores and the listening and
// watching times of the selected child. Everything is worked out from the stored progress
// documents on each call; no total is kept that would need updating.
Answer report(Call& call) {
  const std::string courseId = call.path("course_id");
  required(call, "course", courseId, "course");
  const std::string babyId = selectedBabyId(call);
  const auto sections = sectionsOf(call, courseId);
  std::vector<long long> scores;
  long long audio = 0, video = 0;
  json sentences = json::array();
  for (const auto& section : sections) {
    const std::string sectionId = textOf(section, "section_id");
    for (const auto& practice : call.store().list(
             "practice", [&](const json& p) { return textOf(p, "section_id") == sectionId; })) {
      for (const auto& line : practice.value("repeat", json::array())) {
        // The sentences come from the practices themselves, whether or not the child has a score
        // for them.
        sentences.push_back({{"sentence", line.value("sentence", "")}});
      }
      // Only practices with a saved score enter the list, so one not yet tried does not pull the
      // average down.
      if (auto score = call.store().get(
              "score", key({babyId, courseId, sectionId, textOf(practice, "practice_id")}))) {
        scores.push_back((*score)["score"].get<long long>());
      }
    }
    for (const auto& resource : call.store().list(
             "resource", [&](const json& r) { return textOf(r, "section_id") == sectionId; })) {
      // A resource the child has not reported adds nothing to either sum.
      if (auto watched = call.store().get(
              "duration", key({babyId, courseId, sectionId, textOf(resource, "resource_id")}))) {
        (textOf(resource, "resource_type") == "3" ? audio : video) +=
            (*watched)["duration"].get<long long>();
      }
    }
  }
  // The start value is 0LL because accumulate sums in the type of its start value; a plain 0 would
  // sum in int.
  const long long sum = std::accumulate(scores.begin(), scores.end(), 0LL);
  // The same rule as in currentIndex: a course without sections is not complete. Without the empty
  // test, 0 completed of 0 sections would read as done.
  const bool courseDone =
      !sections.empty() &&
      completedSections(call, babyId, required(call, "course", courseId, "course")) ==
          static_cast<long long>(sections.size());
  // The average is a whole number with the fraction cut off: 80, 90 and 95 sum to 265 and give 88.
  // The empty test also keeps the division from dividing by zero. The durations go out as text,
  // the score as a number.
  return Answer::ok({{"score", scores.empty() ? 0 : sum / static_cast<long long>(scores.size())},
                     {"audio_duration", std::to_string(audio)},
                     {"video_duration", std::to_string(video)},
                     {"reports", sentences},
                     {"is_completed", courseDone ? 1 : 0}});
}

// The progress reports: each keeps one document per child and step.
Answer readDuration(Call& call) {
  // Both checks run before the store is touched: the child must be the caller's own and the
  // section must fit the course. The other progress reports follow the same order.
  ownBaby(call, call.path("baby_id"));
  sectionOf(call);
  const long long duration = call.whole("duration");
  // The value is added to a running total, so a negative one would take time away.
  if (duration < 0) throw ServiceError::badInput("duration", "must not be negative");
  const std::string id = key({call.path("baby_id"), call.path("course_id"), call.path("section_id"),
                              call.path("resource_id")});
  // Each report carries the time since the last one, as it is added to what is stored: reports of
  // 30 and then 45 leave 75. The whole document is then replaced by the new total.
  long long total = duration;
  if (auto earlier = call.store().get("duration", id))
    total += (*earlier)["duration"].get<long long>();
  call.store().put("duration", id, {{"duration_id", id}, {"duration", total}});
  return Answer::ok();
}

Answer testScore(Call& call) {
  ownBaby(call, call.path("baby_id"));
  sectionOf(call);
  const long long score = call.whole("score");
  // Both ends are allowed. The bound also keeps the average in the course report between 0 and
  // 100.
  if (score < 0 || score > 100) throw ServiceError::badInput("score", "must be from 0 to 100");
  const std::string id = key({call.path("baby_id"), call.path("course_id"), call.path("section_id"),
                              call.path("practice_id")});
  // Unlike the durations, a new score replaces the earlier one, even when it is lower.
  call.store().put("score", id, {{"score_id", id}, {"score", score}});
  return Answer::ok();
}

Answer completeSection(Call& call) {
  ownBaby(call, call.path("baby_id"));
  sectionOf(call);
  // A report that names no origin is stored as coming from "course".
  const std::string from = call.optionalText("course_from").value_or("course");
  const std::string id =
      key({call.path("baby_id"), call.path("course_id"), call.path("section_id")});
  // A repeated report writes over the same document, so the section still counts once.
  call.store().put("section_done", id, {{"section_done_id", id}, {"course_from", from}});
  return Answer::ok();
}

Answer completeMission(Call& call) {
  ownBaby(call, call.path("baby_id"));
  const json course = required(call, "course", call.path("course_id"), "course");
  bool known = false;
  // Missions have no documents of their own, so the id is looked for in the course's list. A
  // course without missions leaves known false and the report is refused.
  for (const auto& mission : course.value("missions", json::array())) {
    known |= textOf(mission, "mission_id") == call.path("mission_id");
  }
  if (!known) throw ServiceError::notFound("mission " + call.path("mission_id"));
  const std::string id =
      key({call.path("baby_id"), call.path("course_id"), call.path("mission_id")});
  // The document holds nothing but its id; missionsOf asks only whether it exists.
  call.store().put("mission_done", id, {{"mission_done_id", id}});
  return Answer::ok();
}

Answer theory(Call& call) {
  json channel = required(call, "channel", call.path("channel_id"), "channel");
  return Answer::ok(channel);
}

Answer theoryCourses(Call& call) {
  const std::string channelId = call.path("channel_id");
  required(call, "channel", channelId, "channel");
  // Paging here goes by page number, starting at 1 when the client sends none, while the history
  // uses an offset.
  json page = numberedPage(coursesOf(call, channelId), call.cursor("page", 1));
  page["sort_by_stage"] = "0";
  return Answer::ok(page);
}

// A channel's books: the books of its own, then those a book list names (with the list's cover
// address, sized, and its lock).
std::vector<json> booksOfChannel(Call& call, const std::string& channelId) {
  auto books = call.store().list(
      "goods", [&](const json& book) { return textOf(book, "channel_id") == channelId; });
  for (const auto& entry : call.store().list("channel_book", [&](const json& entry) {
         return textOf(entry, "channel_id") == channelId;
       })) {
    auto book = call.store().get("goods", textOf(entry, "goods_id"));
    // A list entry whose book is not in the store is passed over, so the rest of the list is still
    // answered.
    if (!book) continue;
    (*book)["channel_id"] = channelId;
    // Only fields the entry has replace the book's; otherwise the book keeps its own cover and
    // lock. The changes, like the channel id above, are made on the fetched copy and are not
    // stored.
    for (const char* field : {"goods_img_thumb", "is_locked"}) {
      if (entry.contains(field)) (*book)[field] = entry[field];
    }
    books.push_back(*book);
  }
  return books;
}

Answer channelBooks(Call& call) {
  const json channel = required(call, "channel", call.path("channel_id"), "channel");
  return Answer::ok({{"items", booksOfChannel(call, textOf(channel, "channel_id"))},
                     {"introduce_img", channel.value("introduce_img", "")},
                     {"fit_age", channel.value("fit_age", "")},
                     {"channel_name", channel.value("channel_name", "")}});
}

// The courses a child has finished, the latest first.
std::vector<json> pastCourses(Call& call, const std::string& babyId,
                              const std::vector<json>& courses) {
  std::vector<json> past;
  const std::size_t current = std::min(currentIndex(call, babyId, courses), courses.size());
  // The test comes before the decrement, so the unsigned index runs from current - 1 down to 0,
  // and the body does not run when current is 0. With current 3 the courses come out as 2, 1, 0.
  for (std::size_t i = current; i-- > 0;) past.push_back(offerCourse(call, babyId, courses[i]));
  return past;
}

// Splits the channel's courses around the current one. With five courses and current 3,
// pre_courses holds 2 and 1, current_course is 3, next_course is 4, and course 0 is left to
// historyCourses.
Answer babyCourses(Call& call) {
  const json baby = ownBaby(call, call.path("baby_id"));
  const std::string babyId = textOf(baby, "baby_id");
  const json channel = channelOfBaby(call, baby);
  const auto courses = coursesOf(call, textOf(channel, "channel_id"));
  const std::size_t current = currentIndex(call, babyId, courses);
  json answer = {{"baby_channel",
                  {{"channel_id", channel["channel_id"]},
                   {"channel_name", channel["channel_name"]},
                   {"sub_channels", channelsWhere(call, textOf(channel, "channel_id"))}}},
                 {"pre_courses", json::array()}};
  // The latest two; older ones come through the history pages.
  const auto past = pastCourses(call, babyId, courses);
  for (std::size_t i = 0; i < past.size() && i < kLatestPastCourses; ++i) {
    answer["pre_courses"].push_back(past[i]);
  }
  // When all courses are finished the field is left out, not sent as null or empty; the same goes
  // for next_course when the current one is the last.
  if (current < courses.size())
    answer["current_course"] = offerCourse(call, babyId, courses[current]);
  if (current + 1 < courses.size()) {
    json next = offerCourse(call, babyId, courses[current + 1]);
    // A child may wait for its coming course (the sample's Mia does).
    if (baby.contains("next_course_interval")) {
      // Overwrites the zero that offerCourse has set, so this must come after that call.
      next["next_course_interval"] = baby["next_course_interval"];
      next["next_course_time"] = baby.value("next_course_time", "");
    }
    answer["next_course"] = next;
  }
  return Answer::ok(answer);
}

Answer historyCourses(Call& call) {
  const json baby = ownBaby(call, call.path("baby_id"));
  const std::string babyId = textOf(baby, "baby_id");
  const auto courses = coursesOf(call, textOf(channelOfBaby(call, baby), "channel_id"));
  auto past = pastCourses(call, babyId, courses);
  // Drops exactly the courses that babyCourses already shows, so the two answers neither overlap
  // nor leave a gap. The min keeps the end of the range inside the vector when fewer than two are
  // finished.
  past.erase(past.begin(), past.begin() + std::min(past.size(), kLatestPastCourses));
  // The offset counts from the first course left after the cut, not from the latest finished
  // course.
  json page = offsetPage(past, call.cursor("offset"));
  return Answer::ok({{"pre_courses", page["items"]}, {"next", page["next"]}});
}

Answer courseContents(Call& call) {
  const std::string courseId = call.path("course_id");
  required(call, "course", courseId, "course");
  const std::string babyId = selectedBabyId(call);
  json contents = json::array();
  for (auto content : call.store().list(
           "content", [&](const json& c) { return textOf(c, "course_id") == courseId; })) {
    content["is_read"] =
        call.store().get("content_read", key({babyId, courseId, textOf(content, "content_id")}))
            ? 1
            : 0;
    contents.push_back(content);
  }
  return Answer::ok({{"contents", contents}});
}

Answer contentProgress(Call& call) {
  ownBaby(call, call.path("baby_id"));
  const json content = required(call, "content", call.path("content_id"), "content");
  // The content must belong to the course of the path, or the mark would be stored under an id
  // that the course's counts do not look up.
  if (textOf(content, "course_id") != call.path("course_id")) {
    throw ServiceError::notFound("content " + call.path("content_id"));
  }
  const std::string id =
      key({call.path("baby_id"), call.path("course_id"), call.path("content_id")});
  call.store().put("content_read", id, {{"content_read_id", id}});
  // The child's counts of that course after the report (the classroom home compares them).
  const json course = required(call, "course", call.path("course_id"), "course");
  // Counts from the store again, so it has to follow the put for the new mark to be included.
  // Reading the same content twice leaves the count unchanged.
  const json counted = offerCourse(call, call.path("baby_id"), course);
  return Answer::ok({{"message", "success"},
                     {"completed_content_count", counted["completed_content_count"]},
                     {"content_count", counted["content_count"]}});
}

// An empty parent selects the channels at the top level, a channel id selects its children.
std::vector<json> channelsWhere(Call& call, const std::string& parent) {
  return call.store().list(
      "channel", [&](const json& channel) { return textOf(channel, "parent_id") == parent; });
}
}  // namespace

// Ties each method and path to its handler. The names after ":" must match those the handlers pass
// to call.path. The two channel lists that need no token read nothing that belongs to a user.
std::vector<Route> classroomRoutes() {
  return {
      {"GET", "/syw/v2/babies/:baby_id/coursemap", Token::Required, courseMap},
      {"GET", "/syw/v2/course/:course_id", Token::Required, course},
      {"GET", "/syw/v2/courses/:course_id/sections", Token::Required, sections},
      {"GET", "/syw/v2/courses/:course_id/sections/:section_id/resources/:type", Token::Required,
       resources},
      {"GET", "/syw/v2/courses/:course_id/sections/:section_id/practices", Token::Required,
       practices},
      {"GET", "/syw/v2/courses/:course_id/reports", Token::Required, report},
      {"PUT",
       "/syw/v2/babies/:baby_id/courses/:course_id/sections/:section_id/resources/:resource_id",
       Token::Required, readDuration},
      {"PUT",
       "/syw/v2/babies/:baby_id/courses/:course_id/sections/:section_id/practices/:practice_id",
       Token::Required, testScore},
      {"PUT", "/syw/v2/babies/:baby_id/courses/:course_id/sections/:section_id", Token::Required,
       completeSection},
      {"PUT", "/syw/v2/babies/:baby_id/courses/:course_id/missions/:mission_id", Token::Required,
       completeMission},
      {"GET", "/syw/v2/channels/:channel_id/theory", Token::Required, theory},
      {"GET", "/syw/v2/channels/:channel_id/courses", Token::Required, theoryCourses},
      {"GET", "/syw/v2/channels/parents", Token::None,
       [](Call& call) {
         const auto parents = channelsWhere(call, "");
         json answer = {{"items", parents}};
         for (const auto& channel : parents) {
           // If several parents are marked as default the last one listed wins; if none is, the
           // field is left out.
           if (textOf(channel, "is_default") == "1") answer["default_channel"] = channel;
         }
         return Answer::ok(answer);
       }},
      {"GET", "/syw/v2/channels/:channel_id/children", Token::None,
       [](Call& call) {
         // The channel is not looked up first, so an unknown id gives an empty list and not an
         // error.
         return Answer::ok({{"items", channelsWhere(call, call.path("channel_id"))}});
       }},
      {"GET", "/syw/v2/channels/:channel_id/books", Token::Required, channelBooks},
      {"GET", "/syw/v2/books/:isbn_id/contents", Token::Required,
       [](Call& call) {
         return Answer::ok({{"items", call.store().list("content", [&](const json& content) {
                               // Only an explicit "0" hides a content; one with any other value is
                               // listed.
                               return textOf(content, "isbn_id") == call.path("isbn_id") &&
                                      textOf(content, "is_open") != "0";
                             })}});
       }},
      {"GET", "/syw/v2/babies/:baby_id/courses", Token::Required, babyCourses},
      {"GET", "/syw/v2/babies/:baby_id/courses/history", Token::Required, historyCourses},
      {"GET", "/syw/v2/courses/:course_id/contents", Token::Required, courseContents},
      {"PUT", "/syw/v2/babies/:baby_id/courses/:course_id/contents/:content_id", Token::Required,
       contentProgress},
  };
}

}  // namespace sywservice
