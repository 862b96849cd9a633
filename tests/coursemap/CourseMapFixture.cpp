/*
 * Builds the surroundings for course map tests: a signed-in user, a fake service, and the map
 * screen inside navigation, tabs and a window. Nothing is shown until launch(), so a test can
 * first store babies and register answers for them. The JSON builders at the end make the map
 * answers that answerMap() registers. Settings, device and windows are shared by the whole
 * process, so the destructor clears up after each test.
 */
#include "CourseMapFixture.h"

#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "coursemapviews/YQCourseMapDevice.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "records/YQBabyModel.h"
#include "service/YQAccessToken.h"

using nlohmann::json;

CourseMapFixture::CourseMapFixture(platform::Size screen, bool guideSeen) : driver(screen) {
  // Both addresses lead to the fake service, so requests reach it whichever mode is set.
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  platform::Device::current().setSystem("iOS", "10.3");
  // Reset after the device has been changed, here and in the destructor, so that nothing kept from
  // the earlier device state carries over.
  YQCourseMapDevice::resetForTesting();
  // With guideSeen false the flag is left alone instead of being written as false.
  if (guideSeen) {
    platform::UserDefaults::standard().setBool(YQClassroomCourseMapGuideView::kCourseMapFlag, true);
  }
  map = std::make_shared<YQClassroomCourseMapViewController>();
  nav = platform::NavigationController::make(map);
  tabs = std::make_shared<platform::TabBarController>();
  tabs->setViewControllers({nav});
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, screen});
}

CourseMapFixture::~CourseMapFixture() {
  // Outstanding answers are let in first, while the map and the service still exist. Windows are
  // hidden next, and the queue then runs whatever that has set off, before the device is reset.
  waitForAnswers();
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
  platform::Device::current().reset();
  YQCourseMapDevice::resetForTesting();
}

// Ids count from 1 but current counts from 0: storeBabies(3, 1) selects the baby with id "2". A
// current outside the range selects none.
std::vector<std::shared_ptr<YQBabyModel>> CourseMapFixture::storeBabies(int count, int current) {
  std::vector<std::shared_ptr<YQBabyModel>> babies;
  for (int i = 0; i < count; ++i) {
    auto baby = std::make_shared<YQBabyModel>();
    baby->baby_id = std::to_string(i + 1);
    baby->name = "baby" + std::to_string(i + 1);
    baby->avatar_thumb = "https://img.example/baby" + std::to_string(i + 1) + ".png";
    baby->is_selected = i == current ? "1" : "0";
    babies.push_back(baby);
  }
  YQGlobalConfig::setBabies(babies);
  return babies;
}

// The answer belongs to one baby's id, so a test that switches babies has to register one for
// each.
void CourseMapFixture::answerMap(const std::string& babyId, const json& map, int status) {
  service.on("GET", "/syw/v2/babies/" + babyId + "/coursemap",
             platform::testing::FakeAnswer::json(map, status));
}

void CourseMapFixture::waitForAnswers() { platform::testing::ServiceAnswers::wait(); }

void CourseMapFixture::launch() {
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  // Only settles the interface and, unlike reload(), does not wait for service answers; a test
  // that needs them calls waitForAnswers() itself.
  driver.settle();
}

void CourseMapFixture::reload() {
  map->reloadBabyCourse();
  waitForAnswers();
  driver.settle();
}

// Null when the collection has no cell for the item or the cell is of another class, so callers
// should assert before using it.
std::shared_ptr<YQClassroomCourseMapCell> CourseMapFixture::cellAt(int item) {
  return std::dynamic_pointer_cast<YQClassroomCourseMapCell>(
      map->collectionView()->cellForItemAtIndexPath({0, item}));
}

std::vector<std::shared_ptr<platform::Window>> CourseMapFixture::popupWindows() const {
  std::vector<std::shared_ptr<platform::Window>> out;
  for (const auto& shown : platform::Application::shared().windows()) {
    // Popups are recognised by their alert level; the fixture's own window is left out even if it
    // should have that level.
    if (shown->windowLevel() == platform::WindowLevel::Alert && shown != window) {
      out.push_back(shown);
    }
  }
  return out;
}

// The id must begin with a number, because std::stoi throws otherwise. The pair in mission holds
// is_enforce first and is_completed second.
json mapCourse(const std::string& id, int sections, int completed, bool open,
               std::optional<std::pair<bool, bool>> mission) {
  json course = {{"course_id", std::stoi(id)},
                 {"course_number", id},
                 {"course_name", "course " + id},
                 {"course_icon", "https://img.example/icon" + id + ".png"},
                 {"icon_coordinate", {375, 400}},
                 {"background_img", "https://img.example/bg" + id + ".png?w=750&h=500"},
                 {"section_count", sections},
                 {"completed_section_count", completed},
                 {"is_open", open ? "1" : "0"}};
  // Tests whether a mission was given, not its values: {false, false} still adds one. Without a
  // mission the key is missing altogether.
  if (mission) {
    // The outer braces make a list with a single object. Course "3" gets mission id 73, which
    // keeps mission ids apart from small course ids.
    course["missions"] = {{{"mission_id", 70 + std::stoi(id)},
                           {"mission_name", "mission " + id},
                           {"is_enforce", mission->first},
                           {"is_completed", mission->second}}};
  }
  return course;
}

// The current and next ids are copied as given and not checked against the courses, so a test can
// also name a course the list does not contain.
json courseMapAnswer(const std::vector<json>& courses, const std::string& current,
                     const std::string& next) {
  return {{"channel_id", 9},
          {"channel_name", "Channel nine"},
          {"channel_icon", "https://img.example/channel.png"},
          {"background_img", "https://img.example/theory.png?w=750&h=600"},
          {"channel_theory_name", "Theory of nine"},
          {"channel_theory_icon", "https://img.example/theory-icon.png"},
          {"icon_coordinate", {200, 400}},
          {"current_course_id", current},
          {"current_course_stage", "3"},
          {"next_course_id", next},
          {"courses", courses}};
}
