#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// UTF-8 / UTF-16 helpers for text that the platform counts in UTF-16 units.
class Unicode {
 public:
  // Code points of UTF-8 text; a malformed byte becomes U+FFFD.
  static std::vector<char32_t> decode(const std::string& utf8);
  // The code point at byte `offset` (which must be inside the text), moving `offset` past it.
  static char32_t decodeAt(const std::string& utf8, std::size_t& offset);
  static std::string encode(const std::vector<char32_t>& codePoints);
  static std::string encode(char32_t codePoint);
  static std::size_t utf16Units(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }
  // The text of `length` UTF-16 units from `location`; a surrogate pair cut in half is dropped.
  static std::string utf16Substring(const std::string& utf8, std::size_t location,
                                    std::size_t length);
  // The first `units` UTF-16 units of the text.
  static std::string utf16Prefix(const std::string& utf8, std::size_t units) {
    return utf16Substring(utf8, 0, units);
  }
  // Replaces `length` units at `location` with `replacement` (clipped to the text).
  static std::string utf16Replace(const std::string& utf8, std::size_t location, std::size_t length,
                                  const std::string& replacement);
  // Wide characters: CJK, full-width forms and emoji.
  static bool isWide(char32_t codePoint);
  static bool isEmoji(char32_t codePoint);
};

}  // namespace platform
