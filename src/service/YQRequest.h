#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "service/YQServicePath.h"

// Builds every request to the application's service: the address under the base of the
// current mode, the method, the fixed headers, the optional authorization and JSON body.
class YQRequest {
 public:
  // What the application calls itself to the service ("X-YW-Client-Type").
  static constexpr const char* kClientType = "syw-ios";

  static constexpr double kTimeout = 30;
  // How long a call may still act at the service after it was sent: its time-out and a margin
  // for what holds it on the way. A call that creates something is "cannot tell" until then,
  // whatever answer or silence came; only a look after it may send it again.
  static constexpr double kCallLife = kTimeout + 30;

  // The base of the mode at the time of making: production over HTTPS, else test over HTTP.
  YQRequest();
  explicit YQRequest(std::string baseURL);

  const std::string& baseURL() const { return baseURL_; }
  const std::string& source() const { return source_; }
  void setSource(const std::optional<std::string>& source);  // nil is ignored
  const std::string& version() const { return version_; }
  void setVersion(const std::optional<std::string>& version);  // nil is ignored

  platform::HttpRequest get(const YQServicePath& path, bool needToken) const;
  platform::HttpRequest post(const YQServicePath& path, const std::optional<nlohmann::json>& params,
                             bool needToken) const;
  platform::HttpRequest put(const YQServicePath& path, const std::optional<nlohmann::json>& params,
                            bool needToken) const;
  platform::HttpRequest del(const YQServicePath& path, const std::optional<nlohmann::json>& params,
                            bool needToken) const;

  std::string requestUrl(const YQServicePath& path) const;
  platform::HttpRequest requestWithUrl(const std::string& url, const std::string& method,
                                       const std::optional<nlohmann::json>& params,
                                       bool needToken) const;

  // One query value: everything but letters, digits and "-._~" escaped (UTF-8).
  static std::optional<std::string> encodeUrlString(const std::optional<std::string>& text);
  static std::optional<std::string> decodeUrlString(const std::optional<std::string>& text);

  // The service's base address for the current mode.
  static std::string baseURLForCurrentMode();
  // "YWAPI " and the Base64 of "user id:token" (empty texts for what is missing).
  static std::string authorizationValue();

 private:
  std::string baseURL_;
  std::string source_ = kClientType;
  std::string version_ = "v1";
};
