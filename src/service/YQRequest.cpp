/*
 * Builds HTTP requests for the service without sending them. The four method helpers join base and
 * path in requestUrl and hand over to requestWithUrl, which sets headers, time-out and body. The
 * base is fixed when the object is made, so a later change of mode needs a new YQRequest, whereas
 * user id and token are read afresh for each request that needs them.
 */
#include "service/YQRequest.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPercentEncoding.h"
#include "platform/base/Config.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "service/YQAccessToken.h"

using nlohmann::json;

YQRequest::YQRequest() : YQRequest(baseURLForCurrentMode()) {}

YQRequest::YQRequest(std::string baseURL) : baseURL_(std::move(baseURL)) {}

std::string YQRequest::baseURLForCurrentMode() {
  return platform::Config::shared().string(YQGlobalConfig::isProductionMode() ? "service.production"
                                                                              : "service.test");
}

void YQRequest::setSource(const std::optional<std::string>& source) {
  // Only nil is ignored: an empty text replaces the current value.
  if (source) source_ = *source;
}

void YQRequest::setVersion(const std::optional<std::string>& version) {
  if (version) version_ = *version;
}

platform::HttpRequest YQRequest::get(const YQServicePath& path, bool needToken) const {
  // Without params no body is set, so whatever a GET has to say belongs in the path's query.
  return requestWithUrl(requestUrl(path), "GET", std::nullopt, needToken);
}

platform::HttpRequest YQRequest::post(const YQServicePath& path, const std::optional<json>& params,
                                      bool needToken) const {
  return requestWithUrl(requestUrl(path), "POST", params, needToken);
}

platform::HttpRequest YQRequest::put(const YQServicePath& path, const std::optional<json>& params,
                                     bool needToken) const {
  return requestWithUrl(requestUrl(path), "PUT", params, needToken);
}

platform::HttpRequest YQRequest::del(const YQServicePath& path, const std::optional<json>& params,
                                     bool needToken) const {
  return requestWithUrl(requestUrl(path), "DELETE", params, needToken);
}

std::string YQRequest::requestUrl(const YQServicePath& path) const {
  // One "/" is always added here, so a path that begins with "/" or a base that ends with one
  // gives a double slash.
  return baseURL_ + "/" + path.escaped();
}

std::string YQRequest::authorizationValue() {
  // The colon stays even when both parts are missing: the text is then ":" and the result "YWAPI
  // Og==". A signed-out user's request therefore still carries the header.
  const std::string credentials = YQGlobalConfig::userId().value_or("") + ":" +
                                  YQAccessToken::manager().accessToken().value_or("");
  return "YWAPI " + platform::Crypto::base64Encode(credentials);
}

platform::HttpRequest YQRequest::requestWithUrl(const std::string& url, const std::string& method,
                                                const std::optional<json>& params,
                                                bool needToken) const {
  platform::HttpRequest request(url, method);
  request.cachePolicy = platform::CachePolicy::UseProtocolCachePolicy;
  // kCallLife is reckoned from this same constant (30 + 30 = 60 seconds), so a longer time-out set
  // here alone would let a call outlive the wait that depends on it.
  request.timeoutInterval = kTimeout;
  request.setValue("application/json", "Content-Type");
  request.setValue(kClientType, "X-YW-Client-Type");
  if (needToken) request.setValue(authorizationValue(), "Authorization");
  const bool debug = YQGlobalConfig::isEnableDebug();
  if (params) {
    // dump() throws on a string that is not valid UTF-8, so params must hold UTF-8 text. A params
    // value that is itself JSON null is sent as the body "null"; only nullopt leaves the body out.
    request.body = params->dump();
    if (debug) {
      // The masked form goes to the log alone; the body was already made from the real params.
      platform::Log::debug("request data:" +
                           platform::Text::describe(platform::Log::masked(*params)));
    }
  }
  if (debug) platform::Log::debug("request url:" + platform::Log::maskedURL(url));
  return request;
}

std::optional<std::string> YQRequest::encodeUrlString(const std::optional<std::string>& text) {
  // Nil stays nil, so a caller can still tell no text from an empty one.
  if (!text) return std::nullopt;
  return YQPercentEncoding::escape(*text, YQPercentEncoding::Kept::QueryValue);
}

std::optional<std::string> YQRequest::decodeUrlString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return YQPercentEncoding::unescape(*text);
}
