#pragma once

#include <optional>
#include <string>

// The parts of an absolute address that the shell looks at, read by libcurl's URL parser.
struct YQURLComponents {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string path;    // as written, "/" when the address has none

  // Nothing for a text that is no absolute address with a host.
  static std::optional<YQURLComponents> parse(const std::string& url);

  // The image cache's key of an address: scheme, host and path only (no port, user, query or
  // fragment); an address lacking one of them is its own key.
  static std::string imageCacheKey(const std::string& url);

  // True when `host` is `domain` or lies under it ("www.syw.example" under "syw.example").
  static bool isHostInDomain(const std::string& host, const std::string& domain);
  // The domain a service host belongs to: the host without its first label when what remains
  // still has a dot ("api.syw.example" → "syw.example"), else the host itself.
  static std::string parentDomain(const std::string& host);
};
