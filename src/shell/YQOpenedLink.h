#pragma once

#include <optional>
#include <string>

// The parts of an opened link the router reads: "syw://yw/course?course_id=7" has the path
// "/course" and the query "course_id=7".
struct YQOpenedLink {
  std::string path;  // percent-decoded
  std::optional<std::string> query;

  static YQOpenedLink parse(const std::string& url);
};
