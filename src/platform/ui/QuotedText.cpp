/*
 * Shortens long texts for dumps: it counts characters and lines, then quotes the start of the
 * first line and the end of the last.
 */
#include "platform/ui/QuotedText.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/TextStyle.h"

namespace platform {

namespace {

// At most `bytes` of `line`, cut where a character starts (UTF-8), and "…" when cut.
std::string cutLine(std::string_view line, std::size_t bytes, bool fromEnd) {
  if (line.size() <= bytes) return std::string(line);
  std::size_t at = fromEnd ? line.size() - bytes : bytes;
  // A byte 10xxxxxx continues a character: move to the character's start.
  while (at > 0 && at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) {
    // Either way the piece shrinks, so it stays within `bytes` before the "…" is added: a cut at
    // 200 inside a two-byte character moves back to 199, or forward to the next character from the
    // end.
    fromEnd ? ++at : --at;
  }
  return fromEnd ? "…" + std::string(line.substr(at)) : std::string(line.substr(0, at)) + "…";
}

// Counts the bytes that begin a UTF-8 character.
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string QuotedText::of(const std::string& text) {
  if (text.size() <= kWhole) return quotedText(text);
  const std::string_view all(text);
  const auto firstEnd = all.find('\n');
  const auto lastStart = all.rfind('\n');
  // A closing newline counts as one more, empty line: "a\nb\n" has 3.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::string out = std::to_string(characters(text)) + " characters, " + std::to_string(lines) +
                    " lines: " + quotedText(cutLine(all.substr(0, firstEnd), kLine, false));
  if (lines > 1) {
    out += " … " + quotedText(cutLine(all.substr(lastStart + 1), kLine, true));
  }
  return out;
}

}  // namespace platform
