#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"

namespace platform {

class Window;

enum class StatusBarStyle { Default, LightContent };
enum class ApplicationState { Active, Inactive, Background };

// The running application: its delegate, its shown windows (kept alive while shown), the key
// window, and the requests it makes of the system, recorded for tests (links opened with the
// system, the settings page), plus the icon badge, idle timer and status-bar settings.
class Application {
 public:
  static Application& shared();
  static constexpr const char* kOpenSettingsURL = "app-settings:";
  // Posted on the main queue once the delegate has heard that the application went to the
  // background.
  static constexpr const char* kDidEnterBackgroundNotification =
      "platform.ApplicationDidEnterBackground";
  // Posted after the delegate has heard of the same change.
  static constexpr const char* kDidBecomeActiveNotification = "platform.ApplicationDidBecomeActive";
  static constexpr const char* kWillResignActiveNotification =
      "platform.ApplicationWillResignActive";
  static constexpr const char* kWillEnterForegroundNotification =
      "platform.ApplicationWillEnterForeground";

  // Tests: forgets windows, delegate, records and settings without telling anyone.
  void resetForTesting();

  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Launch: the delegate finishes launching, then the application becomes active.
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const nlohmann::json& options = {});
  ApplicationState state() const { return state_; }
  void becomeActive();
  void resignActive();
  void enterBackground();
  void enterForeground();
  void terminate();
  // A link handed to the application by another one.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "");

  // Shown windows, lowest level first (in the order shown within a level).
  std::vector<std::shared_ptr<Window>> windows() const;
  // The window made key last that is still shown.
  std::shared_ptr<Window> keyWindow() const;
  bool holds(const Window* window) const;
  void windowDidShow(const std::shared_ptr<Window>& window);
  void windowDidHide(const std::shared_ptr<Window>& window);
  void makeKey(const std::shared_ptr<Window>& window);

  // Links the application asked the system to open, in order.
  void openURL(const std::string& url, std::function<void(bool)> completion = nullptr);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void openSettings() { openURL(kOpenSettingsURL); }
  // http, https, the settings page and the schemes tests declare installed.
  bool canOpenURL(const std::string& url) const;
  void setOpenableSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }

  int iconBadgeNumber() const { return badge_; }
  void setIconBadgeNumber(int number) { badge_ = number; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool /*animated*/ = false) {
    statusBarStyle_ = style;
  }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  // The delegate's answer for the window, portrait without a delegate.
  unsigned supportedInterfaceOrientations(const std::shared_ptr<Window>& window);
  // What the window may turn to now: the delegate's answer and the visible screen's.
  unsigned shownOrientations(const std::shared_ptr<Window>& window);

 private:
  Application() = default;

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  std::vector<std::shared_ptr<Window>> shown_;
  std::vector<std::weak_ptr<Window>> keyHistory_;
  std::vector<std::string> openedURLs_;
  std::set<std::string> openableSchemes_;
  int badge_ = 0;
  bool idleTimerDisabled_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
};

}  // namespace platform
