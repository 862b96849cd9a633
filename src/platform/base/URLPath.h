#pragma once

#include <string>

namespace platform {

// The parts of an address's path that file names are made from. The query and fragment are
// no part of the path: "http://host/a/b.f30.mp4?t=1" has the last component "b.f30.mp4", the
// base name "b" and the extension "mp4".
class URLPath {
 public:
  // The text after the path's last "/" (the whole path when it has none).
  static std::string lastComponent(const std::string& url);
  // The last component up to its first ".".
  static std::string baseName(const std::string& url);
  // The last component after its last "."; empty when it has no ".".
  static std::string extension(const std::string& url);
};

}  // namespace platform
