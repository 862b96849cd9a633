#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "community/YQReaderClubViewController.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// The reading circle pushed over a plain screen in a window, against a local service, on the
// manual clock. The feed answers by cursor from a table the tests fill (cursor "0": an empty
// last page unless set); likes and follows answer 200 unless told otherwise.
struct FeedFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQReaderClubViewController> screen;
  std::vector<std::string> openedHomepages;

  explicit FeedFixture(platform::Size screenSize = {375, 667});
  ~FeedFixture();

  // The answer to the feed page at `offset`.
  void answerPage(const std::string& offset, const nlohmann::json& answer, int status = 200);
  // Pushes a new feed screen and lets it load.
  std::shared_ptr<YQReaderClubViewController> open();
  // A video upload left waiting for user 1001, so that the reading circle's strip shows.
  void storePendingUpload();
  bool stripShown();
  void settle();
  // Runs the main queue until the screen's cache writes are done.
  void waitForCacheWrites();
  // The cursors the feed asked for, in order.
  std::vector<std::string> askedOffsets() const;
  std::vector<std::string> messages() { return driver.messages().texts(); }
  // The row's cell, scrolled into view.
  platform::TableViewCellPtr cell(int row);
  // The ids of the feed's records, in order.
  std::vector<std::string> ids() const;

 private:
  std::shared_ptr<std::map<std::string, std::pair<nlohmann::json, int>>> pages_;
};

// A feed record: `id` of `type` by `userId`, with `changes` merged over it.
nlohmann::json post(int id, const std::string& type = "5", const std::string& userId = "2002",
                    const nlohmann::json& changes = nlohmann::json::object());
// A page answer with these posts and that next cursor.
nlohmann::json feedPage(const std::vector<nlohmann::json>& items, const nlohmann::json& next);
// Posts first..last (text posts by user 2002).
std::vector<nlohmann::json> posts(int first, int last);
