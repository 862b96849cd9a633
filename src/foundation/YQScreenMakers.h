#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

// Screens above that screens below them open: the shell hands out the makers at
// start-up, so that no subsystem below links the shell. Tests set their own; without a maker
// nothing is opened.
class YQScreenMakers {
 public:
  YQScreenMakers() = delete;

  // The main tab screen that every sign-in ends on.
  using MainScreen = std::function<std::shared_ptr<platform::ViewController>()>;
  static MainScreen& mainScreen();
  // A new main tab screen, or none without a maker.
  static std::shared_ptr<platform::ViewController> makeMainScreen();

  // The in-app web page for an address and a title (none: the page's own).
  using WebPage = std::function<std::shared_ptr<platform::ViewController>(
      const std::optional<std::string>& url, const std::optional<std::string>& title)>;
  static WebPage& webPage();

  // The content detail screen for a screen type and a content id (the content subsystem's, which
  // screens below it open).
  using ContentDetail = std::function<std::shared_ptr<platform::ViewController>(
      int type, const std::string& contentId)>;
  static ContentDetail& contentDetail();

  // The screen shown in the key window (inside its navigation or tab containers).
  using DisplayedScreen = std::function<std::shared_ptr<platform::ViewController>()>;
  static DisplayedScreen& displayedScreen();
  // The shown screen, or none without a maker.
  static std::shared_ptr<platform::ViewController> currentDisplayController();
};
