#include "shell/YQAppLauncher.h"

#include <condition_variable>
#include <istream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/driver/CommandNumbers.h"
#include "platform/driver/DriverCommands.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "shell/AppDelegate.h"
#include "shell/YQMediaCommands.h"

namespace {
// What a command answers that the program's end stopped or cut short.
constexpr const char* kEnding = "the program is ending";

platform::ScreenDriver driver() { return platform::ScreenDriver::attached(); }

std::string commandList() {
  std::string list;
  for (const auto& usage : YQAppLauncher::commandUsages()) {
    list += (list.empty() ? "" : ", ") + usage;
  }
  return list;
}

// `tap WHAT` or `tap WHAT X Y` (a point inside it). WHAT is a shown text, an image name, a view
// name or a link's text, looked for in that order.
platform::TouchResult tap(platform::ScreenDriver& d, const std::string& argument) {
  std::string what = argument;
  std::optional<platform::Point> point;
  auto words = platform::Text::split(argument, ' ');
  if (words.size() >= 3) {
    const auto& x = words[words.size() - 2];
    const auto& y = words.back();
    auto px = platform::CommandNumbers::read(x), py = platform::CommandNumbers::read(y);
    if (px && py) {
      if (!platform::CommandNumbers::onScreen(*px) || !platform::CommandNumbers::onScreen(*py))
        return {false, platform::CommandNumbers::farthestFor("tap"), nullptr};
      point = platform::Point{*px, *py};
      what = platform::Text::trim(argument.substr(0, argument.size() - y.size()));
      what = platform::Text::trim(what.substr(0, what.size() - x.size()));
    }
  }
  // A title may repeat a button's text: the first view that takes the touch counts.
  auto views = d.findAllCalled(what);
  if (views.empty() && !point) {
    auto link = d.tapLink(what);
    if (link.delivered) return link;
  }
  if (views.empty()) return {false, "nothing shows \"" + what + "\"", nullptr};
  platform::TouchResult touch;
  for (const auto& view : views) {
    touch = point ? d.tap(view, *point) : d.tap(view);
    if (touch.delivered) return touch;
    // A disabled control lets the finger through to what holds it, as a read-only field in a
    // table row leaves the tap to the row.
    auto control = std::dynamic_pointer_cast<platform::Control>(view);
    auto holder = view->superview();
    if (control && !control->isEnabled() && holder) {
      auto inControl = point ? *point : view->bounds().center();
      auto through = d.tap(
          holder, holder->convertPointFrom(view->convertPointTo(inControl, nullptr), nullptr));
      if (through.delivered) return through;
    }
  }
  touch.reason = "the tap did not arrive: " + touch.reason;
  return touch;
}
}  // namespace

YQAppLauncher::YQAppLauncher() : delegate_(std::make_shared<AppDelegate>()) {}
YQAppLauncher::~YQAppLauncher() = default;

void YQAppLauncher::launch() {
  platform::Application::shared().launch(delegate_);
  settle();
}

void YQAppLauncher::settle() {
  auto& queue = platform::MainQueue::shared();
  // What the command did shows at once, not after the waits below.
  queue.noteWork();
  // Once the program is asked to stop nothing more is waited for, whatever keeps coming: the
  // turn under way is the last, and the end goes on.
  const auto stopped = [stopping = stopping_] { return stopping->load(); };
  // Answers arrive from other threads; three short waits let them in.
  for (int i = 0; i < 3; ++i) {
    queue.runUntilIdle(platform::MainQueue::kIdleLimit, stopped);
    if (stopped()) return;
    queue.runUntil([] { return false; }, 0.1, stopped);
  }
  driver().settle();
}

bool YQAppLauncher::openURL(const std::string& url) {
  bool handled = platform::Application::shared().handleOpenURL(url);
  settle();
  return handled;
}

std::string YQAppLauncher::dump() { return driver().dump(); }

std::vector<std::string> YQAppLauncher::commandUsages() {
  std::vector<std::string> usages = {"dump",
                                     "tap WHAT [X Y]",
                                     "swipe left|right|up|down",
                                     "type TEXT",
                                     "return",
                                     "back",
                                     "alert ACTION",
                                     "wait SECONDS",
                                     "open-url URL",
                                     "microphone [WAV]",
                                     "camera FILE [back|front]",
                                     "camera none",
                                     "photos FOLDER"};
  for (const auto& command : platform::DriverCommands::commands()) usages.push_back(command.usage);
  usages.push_back("help");
  return usages;
}

bool YQAppLauncher::execute(const std::string& line, std::string& error, bool settleAfter) {
  auto text = platform::Text::trim(line);
  auto space = text.find(' ');
  auto command = text.substr(0, space);
  auto argument = space == std::string::npos ? "" : platform::Text::trim(text.substr(space + 1));
  // Typed text goes in as it is, a lone space or a trailing one too.
  if (command == "type" && space != std::string::npos) {
    argument = line.substr(line.find_first_not_of(" \t") + space + 1);
  }
  // Once the program is asked to stop, nothing more is done: commands that queued (a page's,
  // posted ones) would hold up its end.
  if (*stopping_) {
    error = kEnding;
    return false;
  }
  // What fell due while the user typed (a message that timed out) goes before the command.
  auto d = driver();
  d.settle();
  bool ok = true;
  if (command == "dump" || command.empty()) {
  } else if (command == "tap") {
    auto touch = tap(d, argument);
    ok = touch.delivered;
    if (!ok) error = touch.reason;
  } else if (command == "swipe") {
    // Sideways on a page screen turns its page, unless, as on the phone, a scroll view on the
    // page can still move that way: it takes the swipe until it reaches its edge.
    auto sideways = [&d, left = argument == "left"] {
      auto screen = d.visibleScreen();
      auto scroll = screen ? d.findClass<platform::ScrollView>(screen->view()) : nullptr;
      if (!scroll) return false;
      const double x = scroll->contentOffset().x;
      const double end = scroll->contentSize().width - scroll->bounds().width();
      return left ? x < end - 0.5 : x > 0.5;
    };
    if ((argument == "left" || argument == "right") && !sideways()) {
      for (auto screen = d.visibleScreen(); screen; screen = screen->parent()) {
        auto pages = std::dynamic_pointer_cast<platform::PageViewController>(screen);
        if (!pages) continue;
        ok =
            d.swipe(pages->view(), argument == "left" ? platform::PageNavigationDirection::Forward
                                                      : platform::PageNavigationDirection::Reverse);
        if (!ok) error = "no page to turn to";
        settleAfter ? settle() : d.settle();
        return ok;
      }
    }
    // A finger moving left shows what lies to the right (the next page), up what lies below.
    // It moves the frontmost scroll view that scrolls at all.
    std::shared_ptr<platform::ScrollView> scroll;
    for (const auto& view : d.findAll({})) {
      scroll = std::dynamic_pointer_cast<platform::ScrollView>(view);
      if (scroll && scroll->isScrollEnabled()) break;
      scroll.reset();
    }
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
    // The view being edited, else the first text field or text view.
    auto field = d.focusedView();
    if (!field) field = d.find({.className = "TextField"});
    if (!field) field = d.find({.className = "TextView"});
    ok = field && d.type(field, argument);
    if (!ok) error = "no text field takes the text";
  } else if (command == "return") {
    // A send key that the field takes as "send" inserts nothing: the key still went.
    auto focused = d.focusedView();
    ok = focused != nullptr;
    if (ok) d.pressReturn(focused);
    if (!ok) error = "nothing is being edited";
  } else if (command == "back") {
    ok = d.goBack();
    if (!ok) error = "no back button";
  } else if (command == "alert") {
    ok = d.answerAlert(argument);
    if (!ok) error = "no alert action \"" + argument + "\"";
  } else if (command == "wait") {
    // Longer than the clock can count is refused, never cut short; so is what is no number.
    auto seconds = platform::CommandNumbers::read(argument);
    if (!seconds ||
        !platform::CommandNumbers::within(*seconds, 0, platform::CommandNumbers::kLongestWait)) {
      error = "wait takes 0 to " +
              std::to_string(static_cast<long>(platform::CommandNumbers::kLongestWait)) +
              " seconds";
      return false;
    }
    auto& queue = platform::MainQueue::shared();
    double until = queue.now() + *seconds;
    auto stopping = stopping_;
    queue.runUntil([&queue, until, stopping] { return *stopping || queue.now() >= until; },
                   *seconds + 1);
    // Cut short by the stop: not done.
    if (*stopping) {
      error = kEnding;
      return false;
    }
  } else if (command == "open-url") {
    openURL(argument);
  } else if (YQMediaCommands::handles(command)) {
    ok = YQMediaCommands::run(command, argument, error);
  } else if (auto done = platform::DriverCommands::run(d, command, argument, error)) {
    ok = *done;
  } else if (command == "help") {
    error = "commands: " + commandList();
    return false;
  } else {
    error = "unknown command \"" + command + "\" (commands: " + commandList() + ")";
    return false;
  }
  settleAfter ? settle() : d.settle();
  return ok;
}

void YQAppLauncher::interact(std::istream& in, std::ostream& out) {
  auto& queue = platform::MainQueue::shared();
  // Lines are read on a thread of their own so that the main queue keeps running while the
  // user types; each line runs on the main queue, and the next is read once it is done.
  struct Turn {
    std::mutex mutex;
    std::condition_variable done;
    bool busy = false;
    bool readerEnded = false;
  };
  auto turn = std::make_shared<Turn>();
  auto stopping = stopping_;
  std::thread reader([this, &in, &out, &queue, turn, stopping] {
    std::string line;
    while (!*stopping && std::getline(in, line)) {
      if (*stopping) break;
      {
        std::lock_guard lock(turn->mutex);
        turn->busy = true;
      }
      queue.async([this, &out, line, turn, stopping] {
        if (!*stopping) {
          std::string error;
          if (!execute(line, error)) out << "syw: " << error << "\n";
          const std::string shown = dump();
          out << shown << std::flush;
          if (stepObserver_) stepObserver_(line, shown);
        }
        std::lock_guard lock(turn->mutex);
        turn->busy = false;
        turn->done.notify_all();
      });
      std::unique_lock lock(turn->mutex);
      turn->done.wait(lock, [&] { return !turn->busy || *stopping; });
    }
    if (!*stopping) requestStop();
    std::lock_guard lock(turn->mutex);
    turn->readerEnded = true;
  });
  if (!*stopping) queue.run();
  // A stop by signal leaves the reader waiting for a line that may never come; it touches
  // nothing of ours once it sees the stop.
  bool ended;
  {
    std::lock_guard lock(turn->mutex);
    ended = turn->readerEnded;
  }
  if (ended) {
    reader.join();
  } else {
    reader.detach();
  }
}

void YQAppLauncher::serve() {
  if (!*stopping_) platform::MainQueue::shared().run();
}

void YQAppLauncher::requestStop() {
  *stopping_ = true;
  auto& queue = platform::MainQueue::shared();
  queue.stop();
  // Also from inside a command, whose own loop would not see the first stop.
  queue.async([&queue] { queue.stop(); });
}

void YQAppLauncher::terminate() {
  *stopping_ = true;
  platform::Application::shared().terminate();
  // What is queued, the application's last work with it, runs once; answers on their way and
  // work that keeps coming are not waited for.
  settle();
  // Capture queues hand frames to screens and code readers: they stop, their deliveries
  // drained, before the program's end destroys what those use.
  platform::CaptureSession::stopAllRunning();
}
