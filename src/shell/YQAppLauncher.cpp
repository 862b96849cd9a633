#include "shell/YQAppLauncher.h"

#include <istream>
#include <map>
#include <ostream>

#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "shell/AppDelegate.h"

namespace {
platform::ScreenDriver driver() { return platform::ScreenDriver::attached(); }
}  // namespace

YQAppLauncher::YQAppLauncher() : delegate_(std::make_shared<AppDelegate>()) {}
YQAppLauncher::~YQAppLauncher() = default;

void YQAppLauncher::launch() {
  platform::Application::shared().launch(delegate_);
  settle();
}

void YQAppLauncher::settle() {
  auto& queue = platform::MainQueue::shared();
  // Answers arrive from other threads; three short waits let them in.
  for (int i = 0; i < 3; ++i) {
    queue.runUntilIdle();
    queue.runUntil([] { return false; }, 0.1);
  }
  driver().settle();
}

bool YQAppLauncher::openURL(const std::string& url) {
  bool handled = platform::Application::shared().handleOpenURL(url);
  settle();
  return handled;
}

std::string YQAppLauncher::dump() { return driver().dump(); }

bool YQAppLauncher::execute(const std::string& line, std::string& error) {
  auto text = platform::Text::trim(line);
  auto space = text.find(' ');
  auto command = text.substr(0, space);
  auto argument = space == std::string::npos ? "" : platform::Text::trim(text.substr(space + 1));
  auto d = driver();
  bool ok = true;
  if (command == "dump" || command.empty()) {
  } else if (command == "tap") {
    // The view that shows the text, else the one that shows the image of that name.
    auto view = d.findText(argument);
    if (!view) view = d.findImage(argument);
    if (!view) {
      error = "nothing shows \"" + argument + "\"";
      return false;
    }
    auto touch = d.tap(view);
    ok = touch.delivered;
    if (!ok) error = "the tap did not arrive: " + touch.reason;
  } else if (command == "swipe") {
    // A finger moving left shows what lies to the right (the next page), up what lies below.
    auto scroll = d.findClass<platform::ScrollView>();
    const std::map<std::string, platform::Point> directions = {
        {"left", {1, 0}}, {"right", {-1, 0}}, {"up", {0, 1}}, {"down", {0, -1}}};
    auto direction = directions.find(argument);
    if (!scroll || direction == directions.end()) {
      error = !scroll ? "nothing scrolls" : "swipe needs left, right, up or down";
      return false;
    }
    auto size = scroll->bounds().size;
    auto touch =
        d.scroll(scroll, {direction->second.x * size.width, direction->second.y * size.height});
    ok = touch.delivered;
    if (!ok) error = "the swipe did not arrive: " + touch.reason;
  } else if (command == "type") {
    auto field = d.find({.className = "TextField"});
    if (!field) field = d.find({.className = "TextView"});
    ok = field && d.type(field, argument);
    if (!ok) error = "no text field takes the text";
  } else if (command == "back") {
    ok = d.goBack();
    if (!ok) error = "no back button";
  } else if (command == "alert") {
    ok = d.answerAlert(argument);
    if (!ok) error = "no alert action \"" + argument + "\"";
  } else if (command == "wait") {
    char* end = nullptr;
    double seconds = std::strtod(argument.c_str(), &end);
    if (argument.empty() || *end != '\0' || seconds < 0) {
      error = "wait needs a number of seconds";
      return false;
    }
    auto& queue = platform::MainQueue::shared();
    double until = queue.now() + seconds;
    queue.runUntil([&queue, until] { return queue.now() >= until; }, seconds + 1);
  } else if (command == "open-url") {
    openURL(argument);
  } else {
    error = "unknown command \"" + command + "\"";
    return false;
  }
  settle();
  return ok;
}

void YQAppLauncher::interact(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    std::string error;
    if (!execute(line, error)) out << "syw: " << error << "\n";
    out << dump() << std::flush;
  }
}
