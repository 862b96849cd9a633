/*
 * Builds the app's surroundings for a test without a real service. The constructor points the
 * shared configuration at the FakeService, installs the recording clients and saves a token and
 * user id before it makes the window, so a screen passed to show() starts signed in. Tests then
 * drive the main queue through pause() and waitFor(), which also let the driver settle. Answers
 * made by held() stay blocked until release(), and the destructor calls that itself.
 */
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "records/YQUserArticleModel.h"
#include "service/YQAccessToken.h"

namespace usertest {

// A signed-in world: its own home, a FakeService as the service host, recording outside
// clients and one window of the given width.
struct SignedInWorld {
  // The display gets its size first because the window takes its bounds from it: a width of 320
  // gives a window of 320 by 667.
  explicit SignedInWorld(double width = 375) {
    platform::Display::main().setSize({width, 667});
    YQGlobalConfig::setProductionMode(false);
    platform::Config::shared().set("service.test", service.baseURL());
    platform::StatisticsClient::install(statistics);
    platform::SocialShareClient::install(social);
    YQAccessToken::manager().save("token-1");
    YQGlobalConfig::saveUserId("1001");
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  }
  ~SignedInWorld() {
    // Comes before stop() so that an answer still waiting in held() can return and does not block
    // a service thread that is being ended.
    release();
    service.stop();
    pause(0.3);
    // The display is shared beyond this world, so a test that chose another width must not leave
    // it to the next.
    platform::Display::main().setSize({375, 667});
  }

  void pause(double seconds) {
    // The condition is never true, so the queue runs for the whole time given.
    platform::MainQueue::shared().runUntil([] { return false; }, seconds);
    driver.settle();
  }
  bool waitFor(const std::function<bool()>& condition) {
    // Gives up after 10 seconds and returns false; the driver settles either way.
    const bool met = platform::MainQueue::shared().runUntil(condition, 10);
    driver.settle();
    return met;
  }
  bool waitForRequests(const std::string& method, const std::string& path, std::size_t count) {
    // At least `count`, so one request too many does not fail the wait; a test that needs an exact
    // number must check it afterwards.
    return waitFor([&] { return service.requests(method, path).size() >= count; });
  }
  std::shared_ptr<platform::NavigationController> show(
      const std::shared_ptr<platform::ViewController>& root) {
    nav = platform::NavigationController::make(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    return nav;
  }
  bool hasMessage(const std::string& text) const {
    // Looks only at the window's direct subviews and compares the whole text.
    for (const auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view);
      if (hud && hud->label()->text() == text) return true;
    }
    return false;
  }

  // Answers that wait until released: the test decides the order in which they arrive.
  platform::testing::FakeAnswer held(const nlohmann::json& answer) {
    std::unique_lock lock(gateMutex);
    // The predicate covers a release() that came before this wait. It blocks the calling thread,
    // so it must not run on the one that is to call release().
    gate.wait(lock, [this] { return released; });
    return platform::testing::FakeAnswer::json(answer);
  }
  void release() {
    std::lock_guard lock(gateMutex);
    // Stays true from here on: later calls of held() answer at once.
    released = true;
    gate.notify_all();
  }

  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<platform::RecordingSocialShareClient> social =
      std::make_shared<platform::RecordingSocialShareClient>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::mutex gateMutex;
  std::condition_variable gate;
  bool released = false;
};

// One of the user's records as the service sends it.
inline nlohmann::json record(const std::string& id, const std::string& type,
                             nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json json = {
      {"content_id", id},       {"content_type", type}, {"pub_time", "05-0" + id},
      {"summary", "摘要" + id}, {"click", 3},           {"praise", 4}};
  // Fields in `extra` replace those above: {"click", 9} turns the 3 into 9. It must be an object,
  // as update() throws on other types.
  json.update(extra);
  return json;
}

inline std::shared_ptr<YQUserArticleModel> article(const nlohmann::json& json) {
  return YQUserArticleModel::fromJSON(json);
}

}  // namespace usertest
