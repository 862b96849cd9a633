#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/net/HttpHeaders.h"

namespace platform {

// Whether a load may be answered from a local cache. This client keeps no response cache, so
// every load reaches the network; the policy is carried for callers and logs.
enum class CachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData };

// One HTTP request: address, method, header fields, optional body and an idle time-out (the
// load fails with kTimedOut when no byte moves for that long).
struct HttpRequest {
  static constexpr double kDefaultTimeout = 60;

  HttpRequest() = default;
  explicit HttpRequest(std::string url, std::string method = "GET")
      : url(std::move(url)), method(std::move(method)) {}

  std::string url;
  std::string method = "GET";
  HttpHeaders headers;
  // Absent: no body is sent. Any method may carry one (a DELETE with a JSON body).
  std::optional<std::string> body;
  // A body read from a file as it is sent, so that a large file is never held in memory
  // (used when `body` is absent): `length` bytes from `offset`, or to the end for -1.
  struct FileBody {
    std::filesystem::path file;
    std::int64_t offset = 0;
    std::int64_t length = -1;
  };
  std::optional<FileBody> bodyFile;
  double timeoutInterval = kDefaultTimeout;
  CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;

  void setValue(const std::string& value, const std::string& field) { headers.set(field, value); }
  std::optional<std::string> valueForHeader(const std::string& field) const {
    return headers.get(field);
  }
};

}  // namespace platform
