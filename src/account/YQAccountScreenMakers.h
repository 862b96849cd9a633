#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

// The screens of the application that the account screens open but do not own: the main tab
// screen that every sign-in ends on, and the web page of the agreement links. The application
// hands the makers over at start-up (tests set their own); without one nothing is opened.
class YQAccountScreenMakers {
 public:
  using MainScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  using WebPageMaker = std::function<std::shared_ptr<platform::ViewController>(
      const std::string& url, const std::optional<std::string>& title)>;

  YQAccountScreenMakers() = delete;

  static void setMainScreenMaker(MainScreenMaker maker);
  static void setWebPageMaker(WebPageMaker maker);

  static std::shared_ptr<platform::ViewController> makeMainScreen();
  static std::shared_ptr<platform::ViewController> makeWebPage(
      const std::string& url, const std::optional<std::string>& title);
};
