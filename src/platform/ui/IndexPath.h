#pragma once

#include <compare>
#include <string>

namespace platform {

// A row (or item) in a section of a table or collection.
struct IndexPath {
  int section = 0;
  int item = 0;

  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  int row() const { return item; }
  auto operator<=>(const IndexPath&) const = default;
  // "section-item", for dumps and test messages.
  std::string describe() const { return std::to_string(section) + "-" + std::to_string(item); }
};

}  // namespace platform
