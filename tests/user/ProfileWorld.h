/*
 * Test world for the profile screens: it signs a user in, points the app at a local fake service
 * and puts a navigation stack in a visible window. A test pushes its screen with push(), sets the
 * answer to an update with answerUpdate(), and acts through the driver. It then reads back the
 * request bodies, message texts and notification count. settle() and waitFor() carry work between
 * the service and the main queue, so call one of them before checking anything a request changes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQUserModel.h"
#include "service/YQAccessToken.h"

// The profile screens against a local service, on the manual clock: a signed-in user with a
// stored profile, a plain screen at the bottom of a navigation stack in the key window, and a
// count of the change notifications.
struct ProfileWorld {
  // Members are built in this order and destroyed in reverse: the home directory and the service
  // exist before any window or screen and outlast them.
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  int changes = 0;

  // The base record for both the stored profile and the update answer, so a test names only the
  // fields that differ.
  static nlohmann::json storedUser() {
    return {{"user_id", "1001"},
            {"user_name", "sample"},
            {"province", "浙江"},
            {"city", "杭州"},
            {"signature", "hello"},
            {"role", {1}},
            {"avatar", "http://127.0.0.1:9/avatar.png"}};
  }

  // The service address is set before any screen exists, so the first request already goes to the
  // fake service. The observer is added after the profile is saved, so nothing that save posts is
  // counted and `changes` starts at 0 for the test.
  ProfileWorld() {
    platform::Config::shared().set("service.test", service.baseURL());
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
    YQGlobalConfig::saveUser(YQUserModel::fromJSON(storedUser()));
    platform::NotificationCenter::defaultCenter().addObserver(
        "com.syw.userInfoChangeNotification", this,
        [this](const platform::Notification&) { ++changes; });
    nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
  }

  // Outstanding answers are awaited first. The observer must go because its callback captures this
  // world. The final drain runs blocks still queued while the members they may use are alive.
  ~ProfileWorld() {
    platform::testing::ServiceAnswers::wait();
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    platform::ImagePickerController::resetSources();
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
    platform::MainQueue::shared().runUntilIdle();
  }

  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, false);
    settle();
  }

  // The first pass lets a screen send its requests, the wait lets the service answer them, and the
  // second pass runs what those answers queued.
  void settle() {
    driver.settle();
    platform::testing::ServiceAnswers::wait();
    driver.settle();
  }

  // Runs the main queue (not the clock) until the condition holds.
  bool waitFor(const std::function<bool()>& condition) {
    // The result is taken before settle(), which may move the state on again; true means the
    // condition held at that moment.
    const bool met = platform::MainQueue::shared().runUntil(condition, 10);
    settle();
    return met;
  }

  // The user the profile update answers with: the stored one with `changes`.
  void answerUpdate(const nlohmann::json& changes, int status = 200) {
    // Top-level keys in `changes` replace the stored ones, so {"city": "宁波"} alters the city and
    // keeps the rest. A value that is no object, such as null, answers with the stored user
    // unchanged. The parameter hides the counter of the same name.
    nlohmann::json user = storedUser();
    if (changes.is_object()) user.update(changes);
    service.on("PUT", "/account/v1/userinfo", platform::testing::FakeAnswer::json(user, status));
  }

  // Bodies of the profile updates in the order the service recorded them; empty when none was
  // sent.
  std::vector<nlohmann::json> updates() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : service.requests("PUT", "/account/v1/userinfo")) {
      bodies.push_back(request.json());
    }
    return bodies;
  }

  std::vector<std::string> messages() { return driver.messages().texts(); }

  // A photo file of `width` × `height` pixels, for the picker.
  std::filesystem::path photo(int width, int height) const {
    // The size makes the name, for example photo-40x30.png, so a second call with the same size
    // writes the same file again.
    const auto file =
        home.path() / ("photo-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    std::ofstream(file, std::ios::binary)
        << YQPixelImage::filled(width, height, 200, 100, 50)->pngData();
    return file;
  }

  // Null when nothing is presented, or when the presented screen is not an image picker.
  std::shared_ptr<platform::ImagePickerController> picker() const {
    return std::dynamic_pointer_cast<platform::ImagePickerController>(
        nav->presentedViewController());
  }
};
