#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class YQBabyQuestionPresenting;
namespace platform {
class ViewController;
}

// The screens of the application that the account screens open but do not own: the main tab
// screen that every sign-in ends on, the web page of the agreement links, and the
// questionnaire pop-up of the child form. The application
// hands the makers over at start-up (tests set their own); without one nothing is opened.
class YQAccountScreenMakers {
 public:
  using MainScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  using WebPageMaker = std::function<std::shared_ptr<platform::ViewController>(
      const std::string& url, const std::optional<std::string>& title)>;
  using QuestionViewMaker = std::function<std::shared_ptr<YQBabyQuestionPresenting>()>;

  YQAccountScreenMakers() = delete;

  static void setMainScreenMaker(MainScreenMaker maker);
  static void setWebPageMaker(WebPageMaker maker);
  static void setQuestionViewMaker(QuestionViewMaker maker);

  static std::shared_ptr<platform::ViewController> makeMainScreen();
  static std::shared_ptr<platform::ViewController> makeWebPage(
      const std::string& url, const std::optional<std::string>& title);
  static std::shared_ptr<YQBabyQuestionPresenting> makeQuestionView();
};
