#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

class YQBabyModel;

// Signed in against a local service on the manual clock, with a window at the screen size.
struct ClassroomFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;

  explicit ClassroomFixture(platform::Size screen = {375, 667});
  ~ClassroomFixture();

  // Shows `root` as the window's root and lets it settle.
  void show(const std::shared_ptr<platform::ViewController>& root);
  // The screen in a navigation controller that is the first tab of a tab screen standing for
  // the main tab screen (`asMainTabScreen`) or of a plain tab screen.
  std::shared_ptr<platform::TabBarController> showInTabs(
      const std::shared_ptr<platform::ViewController>& screen, bool asMainTabScreen);
  // Runs the main queue until every call has been answered, then lets the screens settle.
  void settle();
  // Whether a transient message with this text has been shown.
  bool shownMessage(const std::string& text);
  // The requests of a method and path so far.
  std::size_t count(const std::string& method, const std::string& path) const;

  // Children stored as the main tab screen stores them; `current` is the index marked "1"
  // (-1: none).
  static std::vector<std::shared_ptr<YQBabyModel>> storeBabies(int count, int current);
};

// A course of the service's classroom answers.
nlohmann::json offerCourse(const std::string& id, int completedContents, int interval = 0);
