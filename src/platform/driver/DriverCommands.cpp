#include "platform/driver/DriverCommands.h"

#include <regex>

#include "platform/base/Dates.h"
#include "platform/base/Text.h"
#include "platform/driver/CommandNumbers.h"
#include "platform/driver/LiveTouch.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/driver/Screenshot.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

// The first of the views called `what` that takes the touch.
bool touchCalled(ScreenDriver& d, const std::string& what, std::string& error,
                 const std::function<TouchResult(const std::shared_ptr<View>&)>& touch) {
  auto views = d.findAllCalled(what);
  if (views.empty()) {
    error = "nothing shows \"" + what + "\"";
    return false;
  }
  TouchResult result;
  for (const auto& view : views) {
    result = touch(view);
    if (result) return true;
  }
  error = "the touch did not arrive: " + result.reason;
  return false;
}

bool press(ScreenDriver& d, const std::string& argument, std::string& error) {
  if (argument.empty()) {
    error = "press needs what to press";
    return false;
  }
  return touchCalled(d, argument, error, [&](const auto& view) { return d.longPress(view); });
}

// `drag WHAT DX DY`: a finger put down on WHAT (a slider: on its thumb) moves by (DX, DY).
bool drag(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto words = Text::split(argument, ' ');
  std::optional<double> dx, dy;
  if (words.size() >= 3) {
    dx = CommandNumbers::read(words[words.size() - 2]);
    dy = CommandNumbers::read(words.back());
  }
  if (!dx || !dy) {
    error = "drag needs what to drag and a distance: drag WHAT DX DY";
    return false;
  }
  if (!CommandNumbers::onScreen(*dx) || !CommandNumbers::onScreen(*dy)) {
    error = CommandNumbers::farthestFor("drag");
    return false;
  }
  std::string what = argument;
  what = Text::trim(what.substr(0, what.size() - words.back().size()));
  what = Text::trim(what.substr(0, what.size() - words[words.size() - 2].size()));
  return touchCalled(d, what, error, [&](const std::shared_ptr<View>& view) {
    // A finger drags a slider by its thumb, anything else from its middle.
    auto slider = std::dynamic_pointer_cast<Slider>(view);
    Point start = slider ? slider->thumbCenter() : view->bounds().center();
    return d.drag(view, start, {start.x + *dx, start.y + *dy});
  });
}

// The numbers of `argument`, exactly `count` of them, each a point or distance on the screen;
// else nothing, and `error` says what the command needs (`needs`) or how far it reaches.
std::optional<std::vector<double>> numbers(const char* command, const std::string& argument,
                                           std::size_t count, const char* needs,
                                           std::string& error) {
  std::vector<double> values;
  for (const auto& word : Text::split(Text::trim(argument), ' ')) {
    if (word.empty()) continue;
    auto value = CommandNumbers::read(word);
    if (!value) {
      values.clear();  // never `count` of them: each command takes at least one number
      break;
    }
    values.push_back(*value);
  }
  if (values.size() != count) {
    error = needs;
    return std::nullopt;
  }
  for (double value : values) {
    if (CommandNumbers::onScreen(value)) continue;
    error = CommandNumbers::farthestFor(command);
    return std::nullopt;
  }
  return values;
}

bool touched(const TouchResult& result, std::string& error) {
  if (!result) error = "the touch did not arrive: " + result.reason;
  return static_cast<bool>(result);
}

// `tap-at X Y` and the others below act at a point of the screen (points from its top left),
// on whatever a finger put there would find, as the browser viewer's hands do.
bool tapAt(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto at = numbers("tap-at", argument, 2, "tap-at needs a point: tap-at X Y", error);
  if (!at) return false;
  return touched(d.tapAt({(*at)[0], (*at)[1]}), error);
}

bool pressAt(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto at = numbers("press-at", argument, 2, "press-at needs a point: press-at X Y", error);
  if (!at) return false;
  return touched(d.longPressAt({(*at)[0], (*at)[1]}), error);
}

bool dragAt(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto at = numbers("drag-at", argument, 4,
                    "drag-at needs a point and a distance: drag-at X Y DX DY", error);
  if (!at) return false;
  return touched(d.dragAt({(*at)[0], (*at)[1]}, {(*at)[2], (*at)[3]}), error);
}

// `touch-down X Y`, `touch-move X Y`, `touch-up X Y`: one finger's phases as they happen.
using TouchPhase = TouchResult (LiveTouch::*)(Point);
template <TouchPhase phase>
bool touchPhase(ScreenDriver&, const std::string& argument, std::string& error) {
  auto at = numbers("a touch's phase", argument, 2, "a touch's phase needs a point: X Y", error);
  if (!at) return false;
  return touched((LiveTouch::shared().*phase)({(*at)[0], (*at)[1]}), error);
}

// A mouse wheel: the scroll view under the point shows what lies (DX, DY) further on.
bool scrollAt(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto at = numbers("scroll-at", argument, 4,
                    "scroll-at needs a point and a distance: scroll-at X Y DX DY", error);
  if (!at) return false;
  std::shared_ptr<ScrollView> scroll;
  for (auto view = d.viewAt({(*at)[0], (*at)[1]}); view && !scroll; view = view->superview()) {
    scroll = std::dynamic_pointer_cast<ScrollView>(view);
    if (scroll && !scroll->isScrollEnabled()) scroll.reset();
  }
  if (!scroll) {
    error = "nothing scrolls there";
    return false;
  }
  return touched(d.scroll(scroll, {(*at)[2], (*at)[3]}), error);
}

// One character before the caret goes, as the keyboard's delete key does.
bool backspace(ScreenDriver& d, const std::string&, std::string& error) {
  auto field = d.focusedView();
  bool done = false;
  if (auto f = std::dynamic_pointer_cast<TextField>(field)) done = f->deleteBackward();
  if (auto t = std::dynamic_pointer_cast<TextView>(field)) done = t->deleteBackward();
  if (!field)
    error = "nothing is being edited";
  else if (!done)
    error = "nothing to delete";
  d.layout();
  return done;
}

bool deleteRow(ScreenDriver& d, const std::string& argument, std::string& error) {
  auto result = d.deleteRow(argument);
  if (!result) error = result.reason;
  return static_cast<bool>(result);
}

bool pick(ScreenDriver& d, const std::string& argument, std::string& error) {
  std::shared_ptr<ImagePickerController> picker;
  for (auto screen = d.visibleScreen(); screen && !picker; screen = screen->parent())
    picker = std::dynamic_pointer_cast<ImagePickerController>(screen);
  if (!picker) {
    error = "no image picker is shown";
    return false;
  }
  std::error_code ec;
  if (argument.empty() || !std::filesystem::is_regular_file(argument, ec)) {
    error = "pick needs a picture file that exists";
    return false;
  }
  if (!d.pickImage(argument)) {
    error = "the picker cannot take " + argument + " (not a picture it reads)";
    return false;
  }
  return true;
}

bool clear(ScreenDriver& d, const std::string&, std::string& error) {
  auto field = d.focusedView();
  if (!field) {
    error = "nothing is being edited";
    return false;
  }
  if (!d.clear(field)) {
    error = "the field keeps its text";
    return false;
  }
  return true;
}

bool date(ScreenDriver& d, const std::string& argument, std::string& error) {
  static const std::regex day(R"(\d{4}-\d{2}-\d{2})");
  auto parsed =
      std::regex_match(argument, day) ? Dates::parse(argument, "yyyy-MM-dd") : std::nullopt;
  if (!parsed || Dates::format(*parsed, "yyyy-MM-dd") != argument) {
    error = "date needs a day as YYYY-MM-DD";
    return false;
  }
  auto pickers = d.findAll({.className = "DatePicker"});
  auto picker = pickers.empty() ? nullptr : std::dynamic_pointer_cast<DatePicker>(pickers.front());
  if (!picker) {
    error = "no date picker is shown";
    return false;
  }
  // The day's wheels turn; the time of day stays.
  auto turned = Dates::parse(argument + " " + Dates::format(picker->date(), "HH:mm:ss"),
                             "yyyy-MM-dd HH:mm:ss");
  picker->pick(turned.value_or(*parsed));
  d.layout();
  if (Dates::format(picker->date(), "yyyy-MM-dd") != argument) {
    error = "the date picker stops at " + Dates::format(picker->date(), "yyyy-MM-dd");
    return false;
  }
  return true;
}

// `screenshot FILE.png`: the screen as it is now, drawn into the file.
bool screenshot(ScreenDriver& d, const std::string& argument, std::string& error) {
  if (argument.empty()) {
    error = "screenshot needs a file: screenshot FILE.png";
    return false;
  }
  d.layout();
  return Screenshot::write(argument, error);
}

}  // namespace

const std::vector<DriverCommands::Command>& DriverCommands::commands() {
  static const std::vector<Command> list = {
      {"press", "press WHAT", press},
      {"drag", "drag WHAT DX DY", drag},
      {"delete-row", "delete-row TEXT", deleteRow},
      {"pick", "pick FILE", pick},
      {"clear", "clear", clear},
      {"date", "date YYYY-MM-DD", date},
      {"tap-at", "tap-at X Y", tapAt},
      {"press-at", "press-at X Y", pressAt},
      {"drag-at", "drag-at X Y DX DY", dragAt},
      {"scroll-at", "scroll-at X Y DX DY", scrollAt},
      {"touch-down", "touch-down X Y", touchPhase<&LiveTouch::down>},
      {"touch-move", "touch-move X Y", touchPhase<&LiveTouch::move>},
      {"touch-up", "touch-up X Y", touchPhase<&LiveTouch::up>},
      {"backspace", "backspace", backspace},
      {"screenshot", "screenshot FILE.png", screenshot},
  };
  return list;
}

std::optional<bool> DriverCommands::run(ScreenDriver& driver, const std::string& name,
                                        const std::string& argument, std::string& error) {
  for (const auto& command : commands()) {
    if (command.name == name) return command.run(driver, argument, error);
  }
  return std::nullopt;
}

}  // namespace platform
