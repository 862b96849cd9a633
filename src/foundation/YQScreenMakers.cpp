/*
 * Keeps one replaceable maker for each kind of screen in a function-local static, which exists
 * from its first use and starts empty.
 */
#include "foundation/YQScreenMakers.h"

#include "platform/ui/ViewController.h"

YQScreenMakers::MainScreen& YQScreenMakers::mainScreen() {
  static MainScreen maker;
  return maker;
}

std::shared_ptr<platform::ViewController> YQScreenMakers::makeMainScreen() {
  // The maker is tested before the call because calling an empty std::function throws
  // std::bad_function_call.
  auto& maker = mainScreen();
  return maker ? maker() : nullptr;
}

YQScreenMakers::WebPage& YQScreenMakers::webPage() {
  static WebPage maker;
  return maker;
}

YQScreenMakers::ContentDetail& YQScreenMakers::contentDetail() {
  static ContentDetail maker;
  return maker;
}

YQScreenMakers::DisplayedScreen& YQScreenMakers::displayedScreen() {
  static DisplayedScreen maker;
  return maker;
}

std::shared_ptr<platform::ViewController> YQScreenMakers::currentDisplayController() {
  auto& maker = displayedScreen();
  return maker ? maker() : nullptr;
}
