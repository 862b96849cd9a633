/*
 * Keeps three process-wide factory functions through which account screens obtain screens they do
 * not build themselves. A setter replaces the stored function, and the matching make call runs it,
 * or logs an error and returns null while none is set.
 */
#include "account/YQAccountScreenMakers.h"

#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

namespace {
// The static is created on first use, so a setter may run during start-up without depending on the
// initialisation order of other files.
YQAccountScreenMakers::MainScreenMaker& mainScreenMaker() {
  static YQAccountScreenMakers::MainScreenMaker maker;
  return maker;
}
YQAccountScreenMakers::WebPageMaker& webPageMaker() {
  static YQAccountScreenMakers::WebPageMaker maker;
  return maker;
}
YQAccountScreenMakers::QuestionViewMaker& questionViewMaker() {
  static YQAccountScreenMakers::QuestionViewMaker maker;
  return maker;
}
}  // namespace

void YQAccountScreenMakers::setMainScreenMaker(MainScreenMaker maker) {
  mainScreenMaker() = std::move(maker);
}

void YQAccountScreenMakers::setWebPageMaker(WebPageMaker maker) {
  webPageMaker() = std::move(maker);
}

void YQAccountScreenMakers::setQuestionViewMaker(QuestionViewMaker maker) {
  questionViewMaker() = std::move(maker);
}

std::shared_ptr<platform::ViewController> YQAccountScreenMakers::makeMainScreen() {
  if (!mainScreenMaker()) {
    platform::Log::error("no maker for the main tab screen");
    return nullptr;
  }
  // The maker's own result is passed on unchanged, so callers must handle null here too.
  return mainScreenMaker()();
}

std::shared_ptr<platform::ViewController> YQAccountScreenMakers::makeWebPage(
    const std::string& url, const std::optional<std::string>& title) {
  if (!webPageMaker()) {
    platform::Log::error("no maker for the web page");
    return nullptr;
  }
  return webPageMaker()(url, title);
}

std::shared_ptr<YQBabyQuestionPresenting> YQAccountScreenMakers::makeQuestionView() {
  if (!questionViewMaker()) {
    platform::Log::error("no maker for the questionnaire pop-up");
    return nullptr;
  }
  return questionViewMaker()();
}
