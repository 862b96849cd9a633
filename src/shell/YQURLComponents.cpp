#include "shell/YQURLComponents.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Text.h"
#include "platform/net/URL.h"

namespace {
bool isIPAddress(const std::string& host) {
  if (host.find(':') != std::string::npos || (!host.empty() && host.front() == '[')) return true;
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}
}  // namespace

std::optional<YQURLComponents> YQURLComponents::parse(const std::string& url) {
  auto parsed = platform::URL::parse(url);
  if (!parsed || !parsed->host) return std::nullopt;
  YQURLComponents components;
  components.scheme = parsed->scheme;
  components.host = platform::Text::asciiLowercased(*parsed->host);
  components.path = parsed->encodedPath.empty() ? "/" : parsed->encodedPath;
  return components;
}

std::string YQURLComponents::imageCacheKey(const std::string& url) {
  // The address only has scheme, host and path when it has "//" right after its scheme.
  auto separator = url.find("://");
  if (separator == std::string::npos) return url;
  auto components = parse(url);
  if (!components) return url;
  return components->scheme + "://" + components->host + components->path;
}

bool YQURLComponents::isHostInDomain(const std::string& host, const std::string& domain) {
  if (host.empty() || domain.empty()) return false;
  auto h = platform::Text::asciiLowercased(host);
  auto d = platform::Text::asciiLowercased(domain);
  return h == d || platform::Text::endsWith(h, "." + d);
}

std::string YQURLComponents::parentDomain(const std::string& host) {
  auto h = platform::Text::asciiLowercased(host);
  if (isIPAddress(h)) return h;
  auto dot = h.find('.');
  if (dot == std::string::npos) return h;
  auto rest = h.substr(dot + 1);
  return rest.find('.') == std::string::npos ? h : rest;
}
