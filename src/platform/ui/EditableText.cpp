/*
 * Edits a string at its end or over the text being composed, with positions in UTF-16 units.
 */
#include "platform/ui/EditableText.h"

#include "platform/base/Text.h"
#include "platform/ui/Unicode.h"

namespace platform {

void EditableText::setText(std::string text) {
  text_ = std::move(text);
  marked_.reset();
}

TextRange EditableText::insertionRange() const {
  if (marked_) return {markedStart_, Text::utf16Length(*marked_)};
  return {Text::utf16Length(text_), 0};
}

std::optional<TextRange> EditableText::lastCharacterRange() const {
  auto cps = Unicode::decode(text_);
  if (cps.empty()) return std::nullopt;
  // A code point above U+FFFF takes two units: after "a" its range is {1, 2}, so a backspace
  // removes both halves.
  std::size_t units = Unicode::utf16Units(cps.back());
  return TextRange{Text::utf16Length(text_) - units, units};
}

void EditableText::replace(TextRange range, const std::string& replacement) {
  text_ = Unicode::utf16Replace(text_, range.location, range.length, replacement);
  marked_.reset();
}

void EditableText::mark(const std::string& marked) {
  // Read before marked_ changes: after "ab", marking "n" and then "ni" replaces {2, 0}, then {2,
  // 1}.
  TextRange range = insertionRange();
  text_ = Unicode::utf16Replace(text_, range.location, range.length, marked);
  marked_ = marked;
  markedStart_ = range.location;
}

}  // namespace platform
