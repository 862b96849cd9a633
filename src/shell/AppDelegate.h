#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/ui/ApplicationDelegate.h"
#include "shell/YQHotFix.h"

namespace platform {
class ViewController;
}

// The application's delegate: the patch step, then the launch sequence (window, first root
// screen, bar appearance, outside clients); the life-cycle callbacks; the hand-over of push
// payloads and opened links.
class AppDelegate : public platform::ApplicationDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kScheme = "syw";
  static constexpr const char* kOpenURLNotification = "com.syw.applicationOpenURLNotification";

  AppDelegate();
  // The running application's delegate, when it is one of these.
  static std::shared_ptr<AppDelegate> shared();

  bool didFinishLaunching(platform::Application& app, const nlohmann::json& options) override;
  void didBecomeActive(platform::Application& app) override;
  void willTerminate(platform::Application& app) override;
  bool openURL(platform::Application& app, const std::string& url,
               const std::string& sourceApplication) override;
  unsigned supportedInterfaceOrientations(platform::Application& app,
                                          const std::shared_ptr<platform::Window>&) override;
  std::shared_ptr<platform::Window> window() const override { return window_; }

  void didRegisterForRemoteNotifications(const std::string& deviceToken);
  void didFailToRegisterForRemoteNotifications(const std::string& error);
  void didReceiveRemoteNotification(const nlohmann::json& payload);
  enum class FetchResult { NewData, NoData, Failed };
  void didReceiveRemoteNotification(const nlohmann::json& payload,
                                    const std::function<void(FetchResult)>& completion);
  void didReceiveLocalNotification(const nlohmann::json& notification);
  void handleEventsForBackgroundURLSession(const std::string& identifier,
                                           std::function<void()> completionHandler);

  // The link of our own scheme waiting to be routed by the main tab screen.
  const std::optional<std::string>& opendURL() const { return opendURL_; }
  void setOpendURL(std::optional<std::string> url) { opendURL_ = std::move(url); }
  std::function<void()> backgoundSessionCompletionHandler;

  // The screen shown in the window (inside the root's navigation or tab containers).
  std::shared_ptr<platform::ViewController> currentDisplayController() const;

  static void enableDeviceOrientation();
  static void disableDeviceOrientation();
  bool allowsRotation() const { return allowsRotation_; }
  void setAllowsRotation(bool allows) { allowsRotation_ = allows; }

  YQHotFix& hotFix() { return hotFix_; }

 private:
  bool launchSequence(const nlohmann::json& options);
  void setupAppearance();
  // Hands out the makers of the screens that subsystems below the shell open.
  static void handScreenMakers();
  void registerOutsideClients(const nlohmann::json& options);

  std::shared_ptr<platform::Window> window_;
  std::optional<std::string> opendURL_;
  bool allowsRotation_ = false;
  YQHotFix hotFix_;
};
