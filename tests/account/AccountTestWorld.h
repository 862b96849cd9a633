#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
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
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace accounttest {

// What the main tab screen maker hands out in these tests.
class FakeMainScreen : public platform::ViewController {};
// What the web page maker hands out.
class FakeWebPage : public platform::ViewController {
 public:
  FakeWebPage(std::string url, std::optional<std::string> title)
      : url(std::move(url)), pageTitle(std::move(title)) {}
  std::string url;
  std::optional<std::string> pageTitle;
};

// A fresh world: its own home, a FakeService as the service host, recording outside clients,
// the account makers, one window, and a log that keeps every line.
struct AccountWorld {
  AccountWorld() {
    YQGlobalConfig::setProductionMode(false);
    platform::Config::shared().set("service.test", service.baseURL());
    platform::Config::shared().set("web.test", "http://web.syw.example");
    platform::StatisticsClient::install(statistics);
    platform::SocialShareClient::install(social);
    YQScreenMakers::mainScreen() = [this] {
      ++mainScreensMade;
      return std::make_shared<FakeMainScreen>();
    };
    YQScreenMakers::webPage() = [](const std::optional<std::string>& url,
                                   const std::optional<std::string>& title) {
      return std::make_shared<FakeWebPage>(url.value_or(""), title);
    };
    platform::Log::setSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    });
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  }
  ~AccountWorld() {
    platform::Log::setSink(nullptr);
    YQScreenMakers::mainScreen() = nullptr;
    YQScreenMakers::webPage() = nullptr;
    // Requests still out end now; their callbacks run before the world goes, so that nothing
    // waits on them for ever.
    service.stop();
    pause(0.3);
  }

  // Runs what arrives on the main queue for a while of real time (the clock does not move).
  void pause(double seconds) {
    platform::MainQueue::shared().runUntil([] { return false; }, seconds);
    driver.settle();
  }

  // `root` in a navigation controller as the key window's root.
  std::shared_ptr<platform::NavigationController> show(
      const std::shared_ptr<platform::ViewController>& root) {
    nav = platform::NavigationController::make(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    return nav;
  }
  // Pushes over what is shown, as a screen of the flow would.
  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, false);
    driver.settle();
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->topViewController(); }
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(nav->topViewController());
  }

  // Runs the main queue (not the clock) until the condition holds; then lays out.
  bool waitFor(const std::function<bool()>& condition) {
    const bool met = platform::MainQueue::shared().runUntil(condition, 10);
    driver.settle();
    return met;
  }
  bool waitForRequests(const std::string& method, const std::string& path, std::size_t count) {
    return waitFor([&] { return service.requests(method, path).size() >= count; });
  }
  // The texts of the overlays shown on the window, oldest first.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        out.push_back(hud->label()->text());
      }
    }
    return out;
  }
  bool hasMessage(const std::string& text) const {
    for (const auto& m : messages()) {
      if (m == text) return true;
    }
    return false;
  }
  bool waitForMessage(const std::string& text) {
    return waitFor([&] { return hasMessage(text); });
  }
  bool logMentions(const std::string& text) {
    std::lock_guard lock(logMutex);
    for (const auto& line : logLines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::testing::FakeService service;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<platform::RecordingSocialShareClient> social =
      std::make_shared<platform::RecordingSocialShareClient>();
  platform::WindowPtr window;
  std::shared_ptr<platform::NavigationController> nav;
  int mainScreensMade = 0;
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace accounttest
