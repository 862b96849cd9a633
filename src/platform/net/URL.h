#pragma once

#include <optional>
#include <string>

namespace platform {

// The parts of an address, read by libcurl's URL parser. The host keeps its case as written;
// the path is percent-decoded (`encodedPath` keeps it as written) and the query stays as written
// (without its "?"). A text that is no absolute address ("hello", "a b://c") gives nothing.
struct URL {
  std::string scheme;  // lower case
  std::optional<std::string> host;
  std::string path;
  std::string encodedPath;
  std::optional<std::string> query;
  std::string absoluteString;

  static std::optional<URL> parse(const std::string& text);
};

}  // namespace platform
