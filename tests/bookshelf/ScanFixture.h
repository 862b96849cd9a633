#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bookshelf/YQDiscoverScanViewController.h"
#include "platform/media/MetadataObject.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// A navigation stack in the key window over a plain first screen, against a local service that
// answers scans from tables the tests fill, on the manual clock. The camera is allowed unless a
// test says otherwise.
struct ScanFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;

  ScanFixture();
  ~ScanFixture();

  // Scan answers by key ("isbn=…" or "channel_id=…"); unknown keys find nothing.
  void answerScan(const std::string& key, const nlohmann::json& items, int status = 200);
  // The answers of adds, in turn (the last repeats).
  void answerAdds(std::vector<int> statuses);
  void answerGroupBooks(const std::string& goodsId, const nlohmann::json& items, int status = 200);

  // Pushes a new scanner and lets it set up.
  std::shared_ptr<YQDiscoverScanViewController> openScanner();
  // Hands codes to the scanner's hook on its queue, as the camera does; `settle` also lets the
  // main queue act on them and waits for the service.
  void deliver(const std::shared_ptr<YQDiscoverScanViewController>& scanner,
               const std::vector<platform::MetadataObject>& codes, bool settle = true);
  void settle();

  // "isbn=X" / "channel_id=X" of each scan request, in order.
  std::vector<std::string> scans() const;
  // The goods ids of the adds, in order.
  std::vector<std::string> adds() const;

 private:
  std::shared_ptr<std::map<std::string, std::pair<nlohmann::json, int>>> scanAnswers_ =
      std::make_shared<std::map<std::string, std::pair<nlohmann::json, int>>>();
};

// Book `id` (goods id "id", named "Book id"), changed by `changes`.
nlohmann::json scanBook(int id, const nlohmann::json& changes = nlohmann::json::object());
platform::MetadataObject code(platform::MetadataObjectType type, const std::string& text);
