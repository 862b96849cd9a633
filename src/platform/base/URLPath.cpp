/*
 * Cuts file name parts out of an address by plain text search, without decoding or checking it.
 */
#include "platform/base/URLPath.h"

namespace platform {

std::string URLPath::lastComponent(const std::string& url) {
  // Without "?" or "#" the search gives npos, and the whole text is kept.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string URLPath::baseName(const std::string& url) {
  const std::string component = lastComponent(url);
  // "a.tar.gz" gives "a" here and "gz" in extension().
  return component.substr(0, component.find('.'));
}

std::string URLPath::extension(const std::string& url) {
  const std::string component = lastComponent(url);
  const auto dot = component.rfind('.');
  return dot == std::string::npos ? std::string() : component.substr(dot + 1);
}

}  // namespace platform
