#include "shell/YQURLComponents.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/Text.h"

namespace {
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string value = text;
  curl_free(text);
  return value;
}

bool isIPAddress(const std::string& host) {
  if (host.find(':') != std::string::npos || (!host.empty() && host.front() == '[')) return true;
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}
}  // namespace

std::optional<YQURLComponents> YQURLComponents::parse(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) return std::nullopt;
  // Any scheme, and the path exactly as written (no dot segments removed).
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  YQURLComponents components;
  components.scheme = lowered(*scheme);
  components.host = lowered(*host);
  components.path = part(handle.get(), CURLUPART_PATH).value_or("/");
  if (components.path.empty()) components.path = "/";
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
  auto h = lowered(host);
  auto d = lowered(domain);
  return h == d || platform::Text::endsWith(h, "." + d);
}

std::string YQURLComponents::parentDomain(const std::string& host) {
  auto h = lowered(host);
  if (isIPAddress(h)) return h;
  auto dot = h.find('.');
  if (dot == std::string::npos) return h;
  auto rest = h.substr(dot + 1);
  return rest.find('.') == std::string::npos ? h : rest;
}
