#pragma once

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bookshelf/YQBookshelfViewController.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

// Holds the answers of one route until opened, so a test decides which answer arrives first.
class AnswerGate {
 public:
  void open() {
    if (!opened_) promise_.set_value();
    opened_ = true;
  }
  void wait() const { (void)future_.wait_for(std::chrono::seconds(10)); }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
  bool opened_ = false;
};

// The bookshelf as the second tab's root of a tab screen in the key window, against a local
// service, on the manual clock. The service answers shelf pages, the recommended book and
// searches from tables the tests fill; unknown pages get 404.
struct BookshelfFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::TabBarController> tabs;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQBookshelfViewController> screen;

  explicit BookshelfFixture(double width = 375);
  ~BookshelfFixture();

  // The answer's "recommendation" (null: none).
  void answerRecommended(const nlohmann::json& recommendation, int status = 200);
  void answerPage(const std::string& page, const nlohmann::json& answer, int status = 200);
  // Searches answer by their text (unknown texts: no items).
  void answerSearch(const std::string& text, const nlohmann::json& answer);
  // Later requests of that page (or search text) wait for the gate.
  std::shared_ptr<AnswerGate> holdPage(const std::string& page);
  std::shared_ptr<AnswerGate> holdSearch(const std::string& text);
  void answerDelete(int status);

  // Makes the bookshelf the selected tab and waits for its answers.
  std::shared_ptr<YQBookshelfViewController> open();
  void settle();
  // Runs the main queue until `condition` holds (answers arrive in real time).
  bool waitFor(const std::function<bool()>& condition);

  // In order: "recommended", "page N", "search N TEXT", "delete".
  std::vector<std::string> calls() const;
  std::vector<std::string> bookNames() const;
  // The signed-in account of the fixture.
  static constexpr const char* kUserId = "1001";
  // The key of the local copy's `key` for `userId`.
  static std::string localKey(const std::string& key, const std::string& userId = kUserId);
  // Stores a local copy as a previous session of the account left it.
  void storeLocalCopy(int books, const nlohmann::json& recommendation = nullptr,
                      const std::string& userId = kUserId, int firstBook = 1);
  std::vector<std::string> storedBookNames(const std::string& userId = kUserId) const;
  std::shared_ptr<YQBookOfBookshelfModel> storedRecommendation(
      const std::string& userId = kUserId) const;

 private:
  struct Answer {
    nlohmann::json body;
    int status = 200;
  };
  std::shared_ptr<std::map<std::string, Answer>> pages_ =
      std::make_shared<std::map<std::string, Answer>>();
  std::shared_ptr<std::map<std::string, Answer>> searches_ =
      std::make_shared<std::map<std::string, Answer>>();
  std::shared_ptr<nlohmann::json> recommended_ = std::make_shared<nlohmann::json>();
  std::shared_ptr<std::map<std::string, std::shared_ptr<AnswerGate>>> gates_ =
      std::make_shared<std::map<std::string, std::shared_ptr<AnswerGate>>>();
};

// Book `id` ("Book N", shelf id "s N", goods id N) with a declared cover size.
nlohmann::json bookJson(int id, const nlohmann::json& changes = nlohmann::json::object());
nlohmann::json books(int from, int count);
nlohmann::json shelfPage(const nlohmann::json& items, const nlohmann::json& next,
                         const nlohmann::json& total);
