/*
 * Builds the text that authenticates a storage request: a canonical form of the request is signed
 * with HMAC-SHA1 and wrapped into an authorization value. The order is resource first, then the
 * canonical string that ends with it, then the signature over that string. The headers and query
 * handed in must be the ones that are sent, since the service computes the same text from what it
 * receives and compares. Percent-escaping and the HTTP date are separate helpers, and nothing here
 * keeps state between calls.
 */
#include "platform/net/ObjectStorageSigner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Text.h"

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
  // Once a first character is found, the search from the end finds one too, so the length is at
  // least 1: " a b\t" gives first 1, last 3 and "a b".
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

// The match is exact and case-sensitive. A parameter that the service signs but this set lacks
// would make the two signatures differ.
bool ObjectStorageSigner::isSignedSubresource(const std::string& key) {
  static const std::set<std::string> kSubresources = {"acl",
                                                      "uploads",
                                                      "location",
                                                      "cors",
                                                      "logging",
                                                      "website",
                                                      "referer",
                                                      "lifecycle",
                                                      "delete",
                                                      "append",
                                                      "tagging",
                                                      "objectMeta",
                                                      "uploadId",
                                                      "partNumber",
                                                      "security-token",
                                                      "position",
                                                      "symlink",
                                                      "restore",
                                                      "versioning",
                                                      "versionId",
                                                      "x-oss-process",
                                                      "response-content-type",
                                                      "response-content-language",
                                                      "response-expires",
                                                      "response-cache-control",
                                                      "response-content-disposition",
                                                      "response-content-encoding"};
  return kSubresources.count(key) > 0;
}

std::string ObjectStorageSigner::canonicalResource(
    const std::string& bucket, const std::string& key,
    const std::multimap<std::string, std::string>& query) {
  std::string resource = "/" + bucket + "/" + key;
  std::vector<std::string> parts;
  for (const auto& [name, value] : query) {
    // A parameter without a value stands as its bare name, with no "=": "uploads" gives
    // "/bucket/key?uploads".
    if (isSignedSubresource(name)) parts.push_back(value.empty() ? name : name + "=" + value);
  }
  // The order is part of the signed text: partNumber 2 and uploadId X give
  // "?partNumber=2&uploadId=X". Sorting whole entries also orders repeated names by value.
  std::sort(parts.begin(), parts.end());
  for (std::size_t i = 0; i < parts.size(); ++i) resource += (i == 0 ? "?" : "&") + parts[i];
  return resource;
}

std::string ObjectStorageSigner::canonicalString(const std::string& verb,
                                                 const HttpHeaders& headers,
                                                 const std::string& resource) {
  // The map sorts by lowercased name, as the signed text needs; of names equal but for case, the
  // last value stays.
  std::map<std::string, std::string> ossHeaders;
  for (const auto& [name, value] : headers.fields()) {
    const std::string lower = Text::asciiLowercased(name);
    if (lower.starts_with("x-oss-")) ossHeaders[lower] = trimmed(value);
  }
  const auto date = headers.get("x-oss-date") ? headers.get("x-oss-date") : headers.get("Date");
  // A missing header still leaves its empty line, so the fields keep their positions.
  std::string text = verb + "\n" + headers.get("Content-MD5").value_or("") + "\n" +
                     headers.get("Content-Type").value_or("") + "\n" + date.value_or("") + "\n";
  for (const auto& [name, value] : ossHeaders) text += name + ":" + value + "\n";
  return text + resource;
}

std::string ObjectStorageSigner::signature(const std::string& secret,
                                           const std::string& canonical) {
  // The digest is 20 raw bytes; Base64 makes it text that a header can carry.
  return Crypto::base64Encode(Crypto::hmacSha1(secret, canonical));
}

std::string ObjectStorageSigner::authorization(const std::string& accessKeyId,
                                               const std::string& secret,
                                               const std::string& canonical) {
  return "OSS " + accessKeyId + ":" + signature(secret, canonical);
}

std::string ObjectStorageSigner::escaped(const std::string& text, bool keepSlash) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because std::isalnum is undefined for negative values and the shift below must give
  // an index from 0 to 15. A space (0x20) becomes "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
        (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ObjectStorageSigner::httpDate() {
  // Falls back to an empty string when the clock's time cannot be written as a date.
  return httpDate(std::time(nullptr)).value_or(std::string());
}

std::optional<std::string> ObjectStorageSigner::httpDate(long long secondsSince1970) {
  // Day and month names in English whatever the locale.
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm utc{};
  if (!gmtime_r(&seconds, &utc)) return std::nullopt;
  // Widened before 1900 is added, so that a huge tm_year cannot overflow an int.
  const long long year = static_cast<long long>(utc.tm_year) + 1900;
  // Keeps the year at four digits, so the text is always 29 characters and fits the buffer; 0
  // seconds gives "Thu, 01 Jan 1970 00:00:00 GMT".
  if (year < 1 || year > 9999) return std::nullopt;
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], static_cast<int>(year), utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return std::string(text);
}

}  // namespace platform
