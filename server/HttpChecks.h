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
  // Whether the request asks for byte ranges and every one starts at or past the end of `size`
  // bytes (suffix ranges, "-N", are left to httplib).
  static bool rangesStartPastTheEnd(const httplib::Request& request, std::uint64_t size);
  // 416 with "Content-Range: bytes */SIZE" and no body: httplib would cut the asked range out
  // of an error document as well.
  static void refuseRange(httplib::Response& response, std::uint64_t size);
};

}  // namespace sywservice
