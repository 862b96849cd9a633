/*
 * Reads the media type and the byte range out of an answer's header fields. Both range getters
 * parse the field anew through one strict parser, so a malformed field yields neither a start nor
 * a total.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Numbers.h"
#include "platform/base/Text.h"

namespace platform {

namespace {

struct ContentRange {
  std::int64_t start = 0;
  std::optional<std::int64_t> total;
};

// Digits that fit a byte position; more digits than that make the whole field unreadable.
bool readNumber(const std::string& text, std::size_t& at, std::int64_t& value) {
  std::size_t begin = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  auto number = Numbers::parseWhole<std::int64_t>(std::string_view(text).substr(begin, at - begin));
  if (!number) return false;
  value = *number;
  return true;
}

// "bytes <start>-<end>/<total or *>"
std::optional<ContentRange> parseContentRange(const std::string& field) {
  std::string text = Text::trim(field);
  if (text.size() < 6 || text.compare(0, 6, "bytes ") != 0) return std::nullopt;
  std::size_t at = text.find_first_not_of(' ', 6);
  ContentRange range;
  std::int64_t last = 0;
  // The tests run left to right and each moves `at`, with a bounds check before each index. For
  // "bytes 100-199/500" it goes from 6 to 9, past the dash to 10, to 13, and past the slash to 14.
  if (at == std::string::npos || !readNumber(text, at, range.start) || at >= text.size() ||
      text[at++] != '-' || !readNumber(text, at, last) || at >= text.size() || text[at++] != '/') {
    return std::nullopt;
  }
  std::int64_t total = 0;
  // With nothing after the slash `at` equals the size, which compare accepts without throwing.
  if (text.compare(at, std::string::npos, "*") == 0) return range;
  if (!readNumber(text, at, total) || at != text.size()) return std::nullopt;
  range.total = total;
  return range;
}

}  // namespace

std::string HttpResponse::mimeType() const {
  auto type = headers.get("Content-Type");
  if (!type) return {};
  // Without a semicolon find gives npos and substr keeps the whole value.
  return Text::asciiLowercased(Text::trim(type->substr(0, type->find(';'))));
}

std::optional<std::int64_t> HttpResponse::contentRangeTotal() const {
  auto field = headers.get("Content-Range");
  auto range = field ? parseContentRange(*field) : std::nullopt;
  return range ? range->total : std::nullopt;
}

std::optional<std::int64_t> HttpResponse::contentRangeStart() const {
  auto field = headers.get("Content-Range");
  auto range = field ? parseContentRange(*field) : std::nullopt;
  if (!range) return std::nullopt;
  return range->start;
}

}  // namespace platform
