/*
 * Holds the answers and the state that tests of a course page start from. The constructor only
 * fills `course` and `sections`; a test may change them before open() passes them to the service,
 * pushes the page and waits until it is quiet. Later changes to `sections` reach the service only
 * through another answer(), which works on a copy. Writes are answered from the start and read
 * back with writes() or writeTo().
 */
#include "CoursePageFixture.h"

#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "records/YQBabyModel.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

// The counts are plain numbers, independent of the section list that is served separately. A test
// that changes one has to change the other if the two should agree.
json courseAnswer(int sections, int completed) {
  return {{"course_id", "c9"},
          {"course_name", "Brown Bear"},
          {"introduce", "Colours and animals"},
          {"course_img_thumb", "https://img.example/c9-thumb.png"},
          {"course_img_middle", "https://img.example/c9-middle.png"},
          {"section_count", sections},
          {"completed_section_count", completed},
          {"isbn_id", 77},
          {"bookname", "Brown Bear, Brown Bear"},
          {"shop_url", "https://shop.example/book/77"},
          {"share_url", "https://web.example/course/c9?from=app"}};
}

// Names, resource and videos all follow from the id: "s1" gives "Section s1", "rs1" and
// "s1.f10.mp4". The video host must match the prefix that answer() replaces.
json sectionAnswer(const std::string& id, json sort, int practice, int completed) {
  return {{"section_id", id},
          {"section_name", "Section " + id},
          {"resource_id", "r" + id},
          {"resource_sort", std::move(sort)},
          {"is_practice", practice},
          {"is_completed", completed},
          {"is_visible", 1},
          {"mvs_video_info",
           {{"video_play_url",
             {{"f10", "https://video.example/" + id + ".f10.mp4"},
              {"f30", "https://video.example/" + id + ".f30.mp4"}}}}}};
}

std::shared_ptr<YQCourseMissionModel> missionOf(const std::string& type, bool enforce,
                                                bool completed) {
  auto mission = std::make_shared<YQCourseMissionModel>();
  mission->mission_id = "m4";
  mission->type = type;
  mission->name = "Record your child reading the book aloud";
  mission->is_enforce = enforce;
  mission->is_completed = completed;
  return mission;
}

CoursePageFixture::CoursePageFixture(platform::Size size) : TheoryFixture(size) {
  auto baby = std::make_shared<YQBabyModel>();
  baby->baby_id = "b1";
  baby->name = "Tom";
  baby->is_selected = "1";
  // Set before any page opens, so a page finds its selected child from the start.
  YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{baby});
  platform::UserDefaults::standard().setBool(YQClassroomCourseMapGuideView::kCourseSectionFlag,
                                             true);
  course = courseAnswer();
  sections = json::array(
      {sectionAnswer("s1", {"video", "practice"}, 1), sectionAnswer("s2", json::array(), 0)});
  service.on("PUT", ".*", FakeAnswer::json(json::object()));
}

CoursePageFixture::~CoursePageFixture() {
  // Screens still presented report their last pause as they go: answered before the end.
  if (nav->presentedViewController()) nav->dismiss(false);
  settle();
  // Null when the test never opened a page.
  if (page) {
    for (const auto& section : page->pages()) section->cancelPlay();
  }
  // Cancelling may send requests too. The service belongs to the base fixture, which is destroyed
  // after this body, so they can still be answered here.
  settle();
}

void CoursePageFixture::answer() {
  service.on("GET", "/syw/v2/course/c9",
             course.is_null() ? FakeAnswer::empty(500) : FakeAnswer::json(course));
  // The sections' videos come from the local service and keep loading: a page's video neither
  // plays nor fails unless a test makes it.
  const std::string outside = "https://video.example/";
  // A copy, so `sections` keeps its original addresses and answer() can be called again.
  json local = sections;
  for (auto& section : local) {
    // Tests may serve odd entries. Indexing one that is not an object can throw, and indexing a
    // missing key would add it.
    if (!section.is_object() || !section.contains("mvs_video_info")) continue;
    auto& urls = section["mvs_video_info"]["video_play_url"];
    for (auto& url : urls) {
      if (url.is_string() && url.get<std::string>().rfind(outside, 0) == 0) {
        url = service.url("/video/" + url.get<std::string>().substr(outside.size()));
      }
    }
  }
  service.on("GET", "/video/.*", FakeAnswer::noAnswer());
  service.on("GET", "/syw/v2/courses/c9/sections", FakeAnswer::json({{"items", local}}));
}

std::shared_ptr<YQClassroomCoursePageViewController> CoursePageFixture::open(
    int form, std::shared_ptr<YQCourseMissionModel> mission) {
  // The answers come first and the page's fields are set before the push, so that nothing the page
  // asks for on appearing is unprepared.
  answer();
  page = std::make_shared<YQClassroomCoursePageViewController>("c9", form);
  page->courseDelegate = listener;
  page->mission = std::move(mission);
  page->backgroundColor = platform::Color::rgb(200, 170, 52);
  nav->pushViewController(page, false);
  settle();
  return page;
}

// The first pass lets the screen send its requests; the second lets it act on the answers that
// came in between.
void CoursePageFixture::settle() {
  driver.settle();
  waitForAnswers();
  driver.settle();
}

void CoursePageFixture::advance(double seconds) {
  driver.advance(seconds);
  settle();
}

std::vector<platform::testing::RecordedRequest> CoursePageFixture::writes() const {
  return service.requests("PUT", ".*");
}

json CoursePageFixture::writeTo(const std::string& path) const {
  auto found = service.requests("PUT", path);
  // A repeated write gives null too, so a comparison with the expected body also catches
  // duplicates.
  return found.size() == 1 ? found.front().json() : json();
}

platform::ViewControllerPtr CoursePageFixture::presented() const {
  auto shown = nav->presentedViewController();
  // The cast gives null for a null pointer as well, so with nothing presented the function falls
  // through and returns null.
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(shown)) {
    return navigation->children().empty() ? nullptr : navigation->children().front();
  }
  return shown;
}
