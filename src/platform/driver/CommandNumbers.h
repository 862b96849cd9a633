#pragma once

#include <optional>
#include <string>

namespace platform {

// The numbers of command lines (points, distances, seconds), read into what the program can act
// on: NaN, infinities and values past the range are refused, with the range, before any of them
// is cast or waited on, whoever typed them (the console, a page, a post).
class CommandNumbers {
 public:
  // Points and distances on the screen, as far as a page's own gestures reach: far past any
  // screen or list, and few enough steps for a drag to take.
  static constexpr double kFarthest = 100000;
  // Seconds one `wait` takes at most: a day.
  static constexpr double kLongestWait = 24 * 60 * 60;

  // The whole of `text` as a number, NaN and infinities too (`within` refuses them, so that a
  // command answers them with its range); nothing when it is not written as a number.
  static std::optional<double> read(const std::string& text);
  // Whether `value` lies in [lowest, highest] (never NaN).
  static bool within(double value, double lowest, double highest);
  // A point or a distance: within ±kFarthest.
  static bool onScreen(double value) { return within(value, -kFarthest, kFarthest); }
  // What a command answers when a point or distance lies past kFarthest.
  static std::string farthestFor(const std::string& command);
};

}  // namespace platform
