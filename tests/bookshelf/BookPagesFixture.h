#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

class YQWriteRecordNavView;

// A book's pages against a local service on the manual clock: the screen under test is the
// root of a navigation stack in the key window of a screen `width` points wide.
struct BookPagesFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::unique_ptr<platform::testing::ShownScreen> shown;

  explicit BookPagesFixture(double width = 375);
  ~BookPagesFixture();

  template <class T>
  std::shared_ptr<T> show(std::shared_ptr<T> screen) {
    shown = std::make_unique<platform::testing::ShownScreen>(screen);
    settle();
    return screen;
  }
  // Waits for the calls out and lets the clock run on until every transition has ended.
  void settle();
  std::shared_ptr<platform::ViewController> top() const;
  // The GET paths the service received, in order.
  std::vector<std::string> paths() const;
};

// What the compose menu was primed with and whether its window shows.
struct ComposeMenuState {
  std::optional<std::string> isbn_id;
  std::optional<std::string> bookname;
  bool hasDelegate = false;
  bool showing = false;
};
ComposeMenuState composeMenuState(const YQWriteRecordNavView& menu);

// A reader's content as the book's article lists give it.
nlohmann::json articleJson(const std::string& id, const std::string& type,
                           const nlohmann::json& changes = nlohmann::json::object());
