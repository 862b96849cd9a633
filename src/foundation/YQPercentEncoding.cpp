/*
 * Escapes text byte by byte against a chosen kept set and turns such escapes back into bytes,
 * refusing results that are not UTF-8.
 */
#include "foundation/YQPercentEncoding.h"

#include <unicode/utf8.h>

#include <cstring>

namespace {
bool isAlphanumeric(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isKept(unsigned char c, YQPercentEncoding::Kept kept) {
  if (isAlphanumeric(c)) return true;
  // strchr also finds the zero that ends its string, so without this line a zero byte would count
  // as kept.
  if (c == 0) return false;
  switch (kept) {
    case YQPercentEncoding::Kept::Address:
      return std::strchr("-_.!~*'();/?:@&=+$,", c) != nullptr;
    case YQPercentEncoding::Kept::PathValue:
      return std::strchr("-_.!~*'()", c) != nullptr;
    case YQPercentEncoding::Kept::QueryValue:
      return std::strchr("-._~", c) != nullptr;
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isUtf8(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT moves `i` past the character itself and sets `c` below zero for an ill-formed one.
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}
}  // namespace

std::string YQPercentEncoding::escape(const std::string& text, Kept kept) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isKept(c, kept)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte comes first: a space, 0x20, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> YQPercentEncoding::unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters, so text ending in "%4" is malformed.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked once all bytes are joined, because one character may be spread over several escapes:
  // "%C3%A9" is a single letter.
  if (!isUtf8(out)) return std::nullopt;
  return out;
}
