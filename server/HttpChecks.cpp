#include "server/HttpChecks.h"

#include <httplib.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace sywservice {

bool HttpChecks::hasRepeatedContentLength(const httplib::Request& request) {
  return request.get_header_value_count("Content-Length") > 1;
}

bool HttpChecks::settleRanges(const httplib::Request& request, std::uint64_t size, bool oneAtMost) {
  if (request.ranges.empty()) return true;
  // httplib hands handlers its own request as const, and reads the ranges from it afterwards.
  auto& ranges = const_cast<httplib::Request&>(request).ranges;
  httplib::Ranges settled;
  for (const auto& [first, last] : ranges) {
    if (size == 0) break;
    const auto end = static_cast<std::uint64_t>(size - 1);
    if (first < 0) {  // the last `last` bytes
      if (last <= 0) continue;
      const auto count = std::min(static_cast<std::uint64_t>(last), size);
      settled.emplace_back(static_cast<ssize_t>(size - count), static_cast<ssize_t>(end));
      continue;
    }
    if (static_cast<std::uint64_t>(first) > end) continue;
    const auto clamped = last < 0 ? end : std::min(static_cast<std::uint64_t>(last), end);
    settled.emplace_back(first, static_cast<ssize_t>(clamped));
  }
  if (settled.empty()) {
    ranges.clear();
    return false;
  }
  if (oneAtMost && settled.size() > 1) settled.clear();
  ranges = std::move(settled);
  return true;
}

void HttpChecks::refuseRange(httplib::Response& response, std::uint64_t size) {
  response.status = 416;
  response.set_header("Content-Range", "bytes */" + std::to_string(size));
}

}  // namespace sywservice
