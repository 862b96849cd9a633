/*
 * Looks for the line that starts with the field's name and colon, and parses its number.
 */
#include "ProcessStatus.h"

#include <fstream>

long ProcessStatus::kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = field + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return 0;
}
