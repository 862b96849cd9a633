/*
 * Splits an address into its parts with libcurl's URL parser. The parse sets the whole text on one
 * handle, then reads each part from it; a part that cannot be read becomes empty or none instead
 * of failing the parse.
 */
#include "platform/net/URL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/Text.h"

namespace platform {

namespace {
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value = text;
  // libcurl allocated the text, so it is copied first and then released with curl_free.
  curl_free(text);
  return value;
}
}  // namespace

std::optional<URL> URL::parse(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) return std::nullopt;
  // Any scheme, and the path exactly as written (no dot segments removed).
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
    return std::nullopt;
  }
  URL url;
  url.absoluteString = text;
  url.scheme = Text::asciiLowercased(part(handle.get(), CURLUPART_SCHEME).value_or(""));
  url.host = part(handle.get(), CURLUPART_HOST);
  if (url.host && url.host->empty()) url.host.reset();
  // "/a%20b" gives the path "/a b" here and stays "/a%20b" in encodedPath.
  url.path = part(handle.get(), CURLUPART_PATH, CURLU_URLDECODE).value_or("");
  url.encodedPath = part(handle.get(), CURLUPART_PATH).value_or("");
  url.query = part(handle.get(), CURLUPART_QUERY);
  return url;
}

}  // namespace platform
