#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/HttpHeaders.h"

namespace platform {

// The head of an HTTP answer. A load that got no answer has status 0.
struct HttpResponse {
  std::string url;
  int statusCode = 0;
  HttpHeaders headers;
  // From "Content-Length"; -1 when the answer does not say.
  std::int64_t expectedContentLength = -1;

  bool hasAnswer() const { return statusCode != 0; }
  // The media type of "Content-Type" in lower case, without parameters ("application/json").
  std::string mimeType() const;
  // The total of a "Content-Range: bytes a-b/total" field; absent without one or with "*".
  std::optional<std::int64_t> contentRangeTotal() const;
  // The first byte of a "Content-Range" field.
  std::optional<std::int64_t> contentRangeStart() const;
};

}  // namespace platform
