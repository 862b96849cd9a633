#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A list the service hands out page by page, with the cursor of the page to ask for next: "0"
// the first page, then the service's "next", "-1" when no page follows (nil before any page).
// A page that arrives while the cursor is "0" replaces the list; any other is appended.
template <class T>
struct YQDetailPagedList {
  std::vector<std::shared_ptr<T>> items;
  std::optional<std::string> cursor;

  bool isComplete() const { return cursor == "-1"; }
  // The cursor a request sends (nil asks for the first page).
  std::string requestCursor() const { return cursor.value_or("0"); }
  void restart() { cursor = "0"; }
  void apply(std::vector<std::shared_ptr<T>> page, std::string next) {
    if (cursor == "0") items.clear();
    for (auto& item : page) items.push_back(std::move(item));
    cursor = std::move(next);
  }
};
