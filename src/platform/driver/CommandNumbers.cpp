/*
 * Reads typed numbers and checks their range as separate steps, so a caller can tell bad writing
 * from a number too far.
 */
#include "platform/driver/CommandNumbers.h"

#include <cstdlib>

namespace platform {

std::optional<double> CommandNumbers::read(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Empty text also ends at '\0', so it needs its own check; "12px" stops at 'p'.
  if (text.empty() || *end != '\0') return std::nullopt;
  return value;
}

bool CommandNumbers::within(double value, double lowest, double highest) {
  return value >= lowest && value <= highest;
}

std::string CommandNumbers::farthestFor(const std::string& command) {
  const auto farthest = std::to_string(static_cast<long>(kFarthest));
  return command + " takes numbers from -" + farthest + " to " + farthest;
}

}  // namespace platform
