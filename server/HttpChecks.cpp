#include "server/HttpChecks.h"

#include <httplib.h>

#include <algorithm>
#include <string>

namespace sywservice {

bool HttpChecks::hasRepeatedContentLength(const httplib::Request& request) {
  return request.get_header_value_count("Content-Length") > 1;
}

bool HttpChecks::rangesUnsatisfiable(const httplib::Request& request, std::uint64_t size) {
  if (request.ranges.empty()) return false;
  return std::all_of(request.ranges.begin(), request.ranges.end(), [size](const auto& range) {
    if (range.first < 0) return range.second <= 0 || size == 0;  // the last N bytes
    return static_cast<std::uint64_t>(range.first) >= size;
  });
}

void HttpChecks::refuseRange(httplib::Response& response, std::uint64_t size) {
  response.status = 416;
  response.set_header("Content-Range", "bytes */" + std::to_string(size));
}

}  // namespace sywservice
