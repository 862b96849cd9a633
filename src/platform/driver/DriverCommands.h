#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ScreenDriver;

// The commands of the `syw` program for what hands do beyond taps and typing: a long press, a
// drag, swipe-to-delete, picking a file in the shown image picker, emptying the field being
// edited, turning the shown date picker; and a screenshot of the screen. Each acts as a person
// would and refuses, with a message and no change, what a person could not do.
class DriverCommands {
 public:
  struct Command {
    std::string name;
    std::string usage;  // "drag WHAT DX DY"
    // Does it with the argument text; false, with the reason in `error`, when it cannot.
    std::function<bool(ScreenDriver&, const std::string& argument, std::string& error)> run;
  };
  static const std::vector<Command>& commands();

  // Runs `name` with its argument text: nothing when it is not one of these commands, else
  // whether it was done (with the reason in `error` when not).
  static std::optional<bool> run(ScreenDriver& driver, const std::string& name,
                                 const std::string& argument, std::string& error);
};

}  // namespace platform
