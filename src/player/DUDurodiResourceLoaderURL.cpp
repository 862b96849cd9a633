/*
 * Reads and swaps the scheme of an address by letting libcurl take it apart and put it together
 * again. One function applies the streaming scheme, and its counterpart applies the scheme stored
 * in the user defaults. An address libcurl cannot parse gives no value.
 */
#include "player/DUDurodiResourceLoaderURL.h"

#include <curl/curl.h>

#include <memory>

#include "platform/base/UserDefaults.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

UrlHandle parse(const std::string& url) {
  UrlHandle handle(curl_url());
  if (!handle) return nullptr;
  // The first flag admits schemes libcurl has no handler for, which a custom one needs; the second
  // leaves "/../" in a path untouched.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return nullptr;
  return handle;
}

}  // namespace

std::optional<std::string> aa_schemeOfURL(const std::string& url) {
  auto handle = parse(url);
  if (!handle) return std::nullopt;
  char* scheme = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::nullopt;
  std::string out(scheme);
  // libcurl hands over its own allocation, so it is copied and then released with curl_free.
  curl_free(scheme);
  return out;
}

std::optional<std::string> aa_urlWithScheme(const std::string& url, const std::string& scheme) {
  auto handle = parse(url);
  if (!handle) return std::nullopt;
  if (curl_url_set(handle.get(), CURLUPART_SCHEME, scheme.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  char* text = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::optional<std::string> aa_customSchemeURL(const std::string& url) {
  return aa_urlWithScheme(url, kStreamingScheme);
}

std::optional<std::string> aa_originalSchemeURL(const std::string& url) {
  const auto scheme = platform::UserDefaults::standard().stringForKey(kAVPlayerURLSchemeKey);
  // Without a stored scheme the address comes back unchanged and unparsed.
  if (!scheme || scheme->empty()) return url;
  return aa_urlWithScheme(url, *scheme);
}
