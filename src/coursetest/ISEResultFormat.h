#pragma once

#include <optional>
#include <string>

// The printf-style pieces of the result reports: a missing text reads "(null)", a score prints
// six decimals.
namespace iseformat {
std::string text(const std::optional<std::string>& value);
std::string decimal(float value);
}  // namespace iseformat
