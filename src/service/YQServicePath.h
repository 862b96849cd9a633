#pragma once

#include <string>
#include <vector>

// A service path ready for the address: the operation's own format text escaped as a whole
// (its "/", "?", "&" and "=" keep their role) and each value filled into a "%@" escaped on its
// own, so that nothing inside a value (an id, a cursor, a search word, a link) can change the
// path or the query. Letters, digits and "-_." come through unchanged either way, except a
// value that is exactly "." or "..", whose dots are escaped so that it stays one segment.
class YQServicePath {
 public:
  // A fixed path, or any path text whose parts all keep their role.
  YQServicePath(const std::string& path);
  YQServicePath(const char* path) : YQServicePath(std::string(path)) {}
  // `format` with each "%@" filled by the next value.
  YQServicePath(const std::string& format, const std::vector<std::string>& values);

  const std::string& escaped() const { return escaped_; }

 private:
  std::string escaped_;
};
