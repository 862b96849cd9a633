#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/YQContentDetailViewController.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// A content detail screen pushed over a plain screen in a window, against a local service,
// on the manual clock. Content "7" answers by default; its comments and related articles
// answer by cursor from tables the tests fill.
struct DetailFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQContentDetailViewController> screen;
  std::vector<std::string> openedPages;

  DetailFixture();
  ~DetailFixture();

  void answerDetail(const nlohmann::json& detail, int status = 200, const std::string& id = "7");
  // Comments of content 7 by the offset asked for (unknown offsets: 404).
  void answerComments(const std::string& offset, const nlohmann::json& answer, int status = 200);
  // Related articles of book 88 by the offset asked for.
  void answerRelated(const std::string& offset, const nlohmann::json& answer, int status = 200);
  // Pushes the screen for content 7 and waits for its answers.
  std::shared_ptr<YQContentDetailViewController> open(int type = 0, bool commentMode = false);
  static void waitForAnswers();
  void settle();
  std::vector<std::string> askedOffsets(const std::string& pathPattern) const;
  std::vector<std::string> askedCommentOffsets() const {
    return askedOffsets("/syw/v2/contents/7/comments");
  }
  std::vector<std::string> askedRelatedOffsets() const {
    return askedOffsets("/syw/v2/goods/88/contents/recommended");
  }
  std::vector<std::string> messages() { return driver.messages().texts(); }
  platform::TableViewCellPtr cell(int section, int row);

 private:
  using Table = std::map<std::string, std::pair<nlohmann::json, int>>;
  void serveTable(const std::string& path, std::shared_ptr<Table>& table);
  std::shared_ptr<Table> comments_;
  std::shared_ptr<Table> related_;
};

// A detail record of content 7 (a text record with a book) with `changes` merged over it.
nlohmann::json detailJson(const nlohmann::json& changes = nlohmann::json::object());
nlohmann::json commentJson(int id, const std::string& text = "Nice book",
                           const nlohmann::json& changes = nlohmann::json::object());
nlohmann::json articleJson(int id, const std::string& type = "4");
nlohmann::json page(const std::vector<nlohmann::json>& items, const nlohmann::json& next);
