#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "coursemap/YQClassroomCourseMapViewController.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

class YQBabyModel;
class YQClassroomCourseMapCell;

// The course map as the first tab of a tab screen in a window, against a local service, on
// the manual clock. The guide counts as seen unless a test asks for it.
struct CourseMapFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::TabBarController> tabs;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQClassroomCourseMapViewController> map;

  explicit CourseMapFixture(platform::Size screen = {375, 667}, bool guideSeen = true);
  ~CourseMapFixture();

  // Children stored as the main tab screen stores them; `current` is the index marked "1".
  static std::vector<std::shared_ptr<YQBabyModel>> storeBabies(int count, int current);
  // The service's course map for child `babyId`.
  void answerMap(const std::string& babyId, const nlohmann::json& map, int status = 200);
  // Runs the main queue until every call has been answered.
  static void waitForAnswers();
  // Shows the screen and reloads it as the main tab screen does after loading the children.
  void launch();
  void reload();
  std::shared_ptr<YQClassroomCourseMapCell> cellAt(int item);
  std::vector<std::shared_ptr<platform::Window>> popupWindows() const;
};

// A course of the service's map: its id, sections and completed sections, open flag, and its
// first mission as (enforced, completed) when it has one.
nlohmann::json mapCourse(const std::string& id, int sections, int completed, bool open = true,
                         std::optional<std::pair<bool, bool>> mission = std::nullopt);
// A map with these courses in the service's order (oldest first).
nlohmann::json courseMapAnswer(const std::vector<nlohmann::json>& courses,
                               const std::string& current, const std::string& next);
