#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What a hand does on the browser viewer's picture of the screen, as the driver command that does
// the same on the phone: a finger's phases as they happen (down, each move, up: the screen
// follows the drag, a long press is decided while held), a click taps the point, a press held past
// half a second presses it long, a drag moves what is under the pointer, the wheel scrolls the
// scroll view there, typed text goes into the field being edited, Enter is the return key,
// Backspace deletes one character, and the back control beside the screen goes back. Points are the
// screen's (points, from its top left), as the page computes them from the picture.
class ViewerGesture {
 public:
  // The command line for `gesture` ({"kind": "click", "x": 10, "y": 20}, …); nothing, with the
  // reason in `error`, when it is not one the page sends.
  static std::optional<std::string> commandFor(const nlohmann::json& gesture, std::string& error);

  // The longest text one gesture types (the page sends keys and input-method text as they come).
  static constexpr std::size_t kMaxText = 1000;
};
