/*
 * Checks request headers about lengths and ranges, and brings byte ranges into a form that can be
 * served. readRanges turns a Range header into pairs in httplib's form, without knowing the
 * content's size. settleRanges takes pairs of that form from the request and fits them to a known
 * size, and refuseRange writes the 416 answer for ranges that match nothing.
 */
#include "server/HttpChecks.h"

#include <httplib.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sywservice {

// Counts the fields without comparing them, so two equal lengths are a repeat too.
bool HttpChecks::hasRepeatedContentLength(const httplib::Request& request) {
  return request.get_header_value_count("Content-Length") > 1;
}

// Rewrites the request's ranges as sorted, separate pairs inside the content. False means that
// ranges were asked for and none overlaps it; true with no ranges left means the whole content is
// to be sent.
bool HttpChecks::settleRanges(const httplib::Request& request, std::uint64_t size, bool oneAtMost) {
  if (request.ranges.empty()) return true;
  // httplib hands handlers its own request as const, and reads the ranges from it afterwards.
  auto& ranges = const_cast<httplib::Request&>(request).ranges;
  httplib::Ranges settled;
  for (const auto& [first, last] : ranges) {
    // Empty content has no last byte, and size - 1 would wrap around.
    if (size == 0) break;
    const auto end = static_cast<std::uint64_t>(size - 1);
    if (first < 0) {  // the last `last` bytes
      if (last <= 0) continue;
      // A suffix longer than the content means all of it. With size 10, (-1, 3) becomes 7 to 9 and
      // (-1, 50) becomes 0 to 9.
      const auto count = std::min(static_cast<std::uint64_t>(last), size);
      settled.emplace_back(static_cast<ssize_t>(size - count), static_cast<ssize_t>(end));
      continue;
    }
    if (static_cast<std::uint64_t>(first) > end) continue;
    // An open end, or one past the content, stops at the last byte: with size 10, both (4, -1) and
    // (4, 99) become 4 to 9.
    const auto clamped = last < 0 ? end : std::min(static_cast<std::uint64_t>(last), end);
    settled.emplace_back(first, static_cast<ssize_t>(clamped));
  }
  if (settled.empty()) {
    ranges.clear();
    return false;
  }
  // Sorting by start lets one pass compare each range with the last merged one alone. The + 1
  // joins neighbours too: 0-4 and 5-9 become 0-9.
  std::sort(settled.begin(), settled.end());
  httplib::Ranges merged;
  for (const auto& range : settled) {
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  // Counted after merging, so overlapping or touching ranges that make up one stretch still pass
  // as one.
  if ((oneAtMost && merged.size() > 1) || merged.size() > kMostRanges) {
    merged.clear();
    // The whole, as 200: httplib's file handler answers 206 to any request naming a range.
    const_cast<httplib::Request&>(request).headers.erase("Range");
  }
  ranges = std::move(merged);
  return true;
}

// Use the pairs only when this returns true: on false they may hold the specs read before the bad
// one.
bool HttpChecks::readRanges(const std::string& header,
                            std::vector<std::pair<ssize_t, ssize_t>>& ranges) {
  ranges.clear();
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return false;
  // A number of digits, held to the largest a length can be; -1 when there are none.
  auto number = [](std::string_view text) -> ssize_t {
    if (text.empty()) return -1;
    ssize_t value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return -2;
      const ssize_t digit = c - '0';
      // Tests before multiplying, so the value can't overflow; once at the maximum it stays there,
      // while later characters are still checked as digits.
      value = value > (std::numeric_limits<ssize_t>::max() - digit) / 10
                  ? std::numeric_limits<ssize_t>::max()
                  : value * 10 + digit;
    }
    return value;
  };
  auto trimmed = [](std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  std::string_view rest = std::string_view(header).substr(kUnit.size());
  while (true) {
    const auto comma = rest.find(',');
    const auto spec = trimmed(rest.substr(0, comma));
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos) return false;
    const ssize_t first = number(spec.substr(0, dash));
    const ssize_t last = number(spec.substr(dash + 1));
    // Refuses a non-digit, a bare "-" and a backward range such as "5-2". The order is compared
    // only when an end was given, as "5-" has -1 there.
    if (first == -2 || last == -2 || (first < 0 && last < 0) || (last >= 0 && first > last))
      return false;
    // httplib's own form: (-1, N) is the last N bytes, (F, -1) from F to the end.
    ranges.emplace_back(first,
                        first >= 0 && last == std::numeric_limits<ssize_t>::max() ? -1 : last);
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

void HttpChecks::refuseRange(httplib::Response& response, std::uint64_t size) {
  response.status = 416;
  response.set_header("Content-Range", "bytes */" + std::to_string(size));
}

}  // namespace sywservice
