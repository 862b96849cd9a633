/*
 * Converts between UTF-8 and code points, edits UTF-8 text by UTF-16 positions, and classifies
 * characters with ICU. The substring and replace methods decode the text, count UTF-16 units as
 * they go and encode the parts they keep, so a code point is never split.
 */
#include "platform/ui/Unicode.h"

#include <unicode/uchar.h>

namespace platform {

// `i` must be below the size on entry. It moves past what was read, by at least one byte, so loops
// over it end.
char32_t Unicode::decodeAt(const std::string& s, std::size_t& i) {
  const std::size_t n = s.size();
  auto byte = static_cast<unsigned char>(s[i]);
  int extra = byte < 0x80           ? 0
              : (byte >> 5) == 0x6  ? 1
              : (byte >> 4) == 0xE  ? 2
              : (byte >> 3) == 0x1E ? 3
                                    : -1;
  // The mask keeps the payload of the lead byte. For C3 A9, C3 & 1F = 3, then (3 << 6) | 29 = E9
  // in hex.
  char32_t cp = extra <= 0 ? byte : byte & (0x3F >> extra);
  bool ok = extra >= 0;
  for (int k = 1; ok && k <= extra; ++k) {
    ok = i + k < n && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  // After a bad or cut-off sequence just one byte is skipped, so a valid character right behind it
  // is still read; the bad byte becomes U+FFFD.
  i += ok ? extra + 1 : 1;
  return ok ? cp : 0xFFFD;
}

std::vector<char32_t> Unicode::decode(const std::string& s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(decodeAt(s, i));
  return out;
}

std::string Unicode::encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Unicode::encode(const std::vector<char32_t>& codePoints) {
  std::string out;
  for (char32_t cp : codePoints) out += encode(cp);
  return out;
}

// A code point is kept only if all its units lie in the range. In "a😀b", location 1 with length 2
// gives the emoji, but length 1 gives nothing.
std::string Unicode::utf16Substring(const std::string& utf8, std::size_t location,
                                    std::size_t length) {
  std::string out;
  std::size_t unit = 0, end = location + length;
  for (char32_t cp : decode(utf8)) {
    std::size_t units = utf16Units(cp);
    if (unit >= location && unit + units <= end) out += encode(cp);
    unit += units;
    if (unit >= end) break;
  }
  return out;
}

// A code point goes by where it starts: before the range it stays whole, inside it is removed
// whole. In "a😀b", replacing 1 unit at 1 removes the whole emoji. Length 0 inserts, and a location
// past the end appends.
std::string Unicode::utf16Replace(const std::string& utf8, std::size_t location, std::size_t length,
                                  const std::string& replacement) {
  std::string before, after;
  std::size_t unit = 0;
  for (char32_t cp : decode(utf8)) {
    if (unit < location) {
      before += encode(cp);
    } else if (unit >= location + length) {
      after += encode(cp);
    }
    unit += utf16Units(cp);
  }
  return before + replacement + after;
}

bool Unicode::isEmoji(char32_t cp) {
  // True for characters shown as emoji by default, so digits, which can merely form part of an
  // emoji, do not count.
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION);
}

// Characters of ambiguous East Asian width count as narrow unless they are emoji.
bool Unicode::isWide(char32_t cp) {
  int width = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH || isEmoji(cp);
}

}  // namespace platform
