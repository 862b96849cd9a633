#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// A signed-in user, a window with a navigation stack and a local service whose paged lists
// (messages, columnist articles, columnists) answer by cursor from tables the tests fill: a
// cursor nobody set gets an empty last page. Deletes and follows answer 200 unless a test says
// otherwise; a page can be held until the test lets it go.
struct ListFixture {
  static constexpr const char* kMessages = "/syw/v2/user/messages";
  static constexpr const char* kArticles = "/syw/v2/column/contents";
  static constexpr const char* kAuthors = "/syw/v2/users/columnists";

  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::vector<std::string> openedHomepages;

  explicit ListFixture(platform::Size screenSize = {375, 667});
  ~ListFixture();

  void answerPage(const std::string& path, const std::string& offset, const nlohmann::json& answer,
                  int status = 200);
  // The page at `offset` waits until `release` runs.
  std::function<void()> holdPage(const std::string& path, const std::string& offset);
  std::vector<std::string> askedOffsets(const std::string& path) const;
  void push(const std::shared_ptr<platform::ViewController>& screen);
  void settle();
  std::vector<std::string> messages() { return driver.messages().texts(); }

 private:
  struct Pages {
    std::mutex mutex;
    std::map<std::string, std::pair<nlohmann::json, int>> answers;
    std::map<std::string, std::shared_future<void>> gates;
  };
  std::shared_ptr<Pages> pages_;
  std::vector<std::shared_ptr<std::promise<void>>> gates_;
};

// A page answer with these items and that next cursor.
nlohmann::json page(const std::vector<nlohmann::json>& items, const nlohmann::json& next);
