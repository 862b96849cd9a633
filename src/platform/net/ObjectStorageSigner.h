#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/net/HttpHeaders.h"

namespace platform {

// Request signing of the object-storage protocol: HMAC-SHA1 with the access key secret over a
// canonical string (verb, Content-MD5, Content-Type, date, the "x-oss-" headers in order and
// the canonical resource), in Base64. Clients sign with it and the sample service checks
// with it.
class ObjectStorageSigner {
 public:
  // The query keys that belong to the signed resource; other query keys are not signed.
  static bool isSignedSubresource(const std::string& key);
  // "/bucket/key" followed by the signed subresources of `query`, sorted, as "?a&b=c".
  static std::string canonicalResource(const std::string& bucket, const std::string& key,
                                       const std::multimap<std::string, std::string>& query);
  // The text that is signed. The date is "x-oss-date" when the request carries one, else
  // "Date".
  static std::string canonicalString(const std::string& verb, const HttpHeaders& headers,
                                     const std::string& resource);
  static std::string signature(const std::string& secret, const std::string& canonical);
  // "OSS <access key id>:<signature>".
  static std::string authorization(const std::string& accessKeyId, const std::string& secret,
                                   const std::string& canonical);
  // A key (keeping "/") or a query name or value in a request's address: every byte but the
  // unreserved characters as %XX.
  static std::string escaped(const std::string& text, bool keepSlash);
  // The current time as the "Date" header wants it ("Sun, 22 Nov 2015 08:16:38 GMT").
  static std::string httpDate();
  // Nothing for a time whose year has no four digits (before year 1 or after 9999).
  static std::optional<std::string> httpDate(long long secondsSince1970);
};

}  // namespace platform
