#pragma once

#include <cstdint>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace sywservice {

// Checks of the HTTP layer that cpp-httplib 0.11 leaves out.
class HttpChecks {
 public:
  // More than one Content-Length header leaves the body's length in doubt (httplib reads the
  // request with an empty body).
  static bool hasRepeatedContentLength(const httplib::Request& request);
  // Whether the request asks for byte ranges and none of them selects a byte of `size` bytes:
  // each starts at or past the end, or is an empty suffix ("-0", or any suffix of nothing).
  static bool rangesUnsatisfiable(const httplib::Request& request, std::uint64_t size);
  // 416 with "Content-Range: bytes */SIZE" and no body. The service's error handler leaves such
  // an answer alone: a body added there would have the asked range cut out of it, with a
  // second Content-Range.
  static void refuseRange(httplib::Response& response, std::uint64_t size);
};

}  // namespace sywservice
