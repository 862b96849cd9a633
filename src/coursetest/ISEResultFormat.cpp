/*
 * Turns optional texts and scores into report text; decimal(4.5f) gives "4.500000".
 */
#include "coursetest/ISEResultFormat.h"

#include <cstdio>

namespace iseformat {

std::string text(const std::optional<std::string>& value) { return value ? *value : "(null)"; }

std::string decimal(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
  return buffer;
}

}  // namespace iseformat
