/*
 * Turns JSON values into display text, fills patterns, and compares, matches and cuts strings,
 * with no state kept between calls. describe() settles plain values itself and hands lists and
 * dictionaries to describeInto(), which comes back to describe() for the plain values inside them.
 * Regular expressions and UTF-16 lengths go through ICU; the other string helpers work on bytes.
 */
#include "platform/base/Text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace platform {

using nlohmann::json;

namespace {
std::string describeNumber(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// Indentation stops growing past this depth, so that the text of a deeply nested value stays
// in proportion to the value (each line would otherwise carry its whole depth).
constexpr int kMaxIndentDepth = 32;

std::string indentFor(int depth) {
  return std::string(static_cast<std::size_t>(std::min(depth, kMaxIndentDepth)) * 4, ' ');
}

// The opening bracket goes where the caller's line stands; only the inner lines and the closing
// bracket are indented here. Texts inside stand without quotes, and the last list element has no
// comma, while each dictionary entry ends in ";".
void describeInto(const json& value, int depth, std::string& out) {
  const std::string indent = indentFor(depth);
  const std::string inner = indentFor(depth + 1);
  if (value.is_array()) {
    out += "(\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += inner;
      describeInto(value[i], depth + 1, out);
      if (i + 1 < value.size()) out += ",";
      out += "\n";
    }
    out += indent + ")";
  } else if (value.is_object()) {
    out += "{\n";
    for (auto it = value.begin(); it != value.end(); ++it) {
      out += inner + it.key() + " = ";
      describeInto(it.value(), depth + 1, out);
      out += ";\n";
    }
    out += indent + "}";
  } else {
    out += Text::describe(value);
  }
}
}  // namespace

std::string Text::describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      return "(null)";
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    case json::value_t::number_integer:
      return std::to_string(value.get<long long>());
    case json::value_t::number_unsigned:
      return std::to_string(value.get<unsigned long long>());
    case json::value_t::number_float:
      return describeNumber(value.get<double>());
    default: {
      std::string out;
      describeInto(value, 0, out);
      return out;
    }
  }
}

std::string Text::describe(const json& object, const std::string& key) {
  if (!object.is_object()) return "(null)";
  auto it = object.find(key);
  if (it == object.end()) return "(null)";
  return describe(*it);
}

// Goes over the pattern once, so marks inside an inserted argument are not filled. "%@ of %@" with
// the single argument "3" gives "3 of (null)"; spare arguments are dropped, and a "%" before
// another character or at the end is copied as it stands.
std::string Text::format(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '@') {
        out += next < args.size() ? args[next] : "(null)";
        ++next;
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

int Text::compareNumeric(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      std::size_t ei = si, ej = sj;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // With leading zeros skipped, the longer run is the larger number, and runs of equal length
      // compare as text. No number is built, so long runs cannot overflow: "10" against "9" is two
      // digits against one, and "007" equals "7".
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      int cmp = a.compare(si, ei - si, b, sj, ej - sj);
      if (cmp != 0) return cmp < 0 ? -1 : 1;
      i = ei;
      j = ej;
    } else {
      auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
      if (ca != cb) return ca < cb ? -1 : 1;
      ++i;
      ++j;
    }
  }
  // Equal so far: the text with something left comes after, as "1.2.1" does after "1.2".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool Text::wholeMatch(const std::string& text, const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
  // A pattern that does not compile matches nothing.
  if (U_FAILURE(status) || !compiled) return false;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  // The matcher refers to the pattern and the input without copying them, so both are declared
  // before it and outlive it.
  std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return false;
  bool matched = matcher->matches(status);
  return U_SUCCESS(status) && matched;
}

std::string Text::asciiLowercased(std::string text) {
  // Not std::tolower: it follows the locale, which may lower other bytes (or 'I' otherwise).
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Text::trim(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Text::split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

bool Text::startsWith(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 tests only the start, not the whole text.
  return text.rfind(prefix, 0) == 0;
}

bool Text::endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::size_t Text::utf16Length(const std::string& text) {
  // A character above U+FFFF counts as two.
  return static_cast<std::size_t>(icu::UnicodeString::fromUTF8(text).length());
}

// The result points into the caller's text and must not outlive it. Cutting "aé" (three bytes) at
// 2 lands on the second byte of "é", so the end goes back to 1 and "a" remains.
std::string_view Text::utf8Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // Back over continuation bytes to the start of the character the cut falls in.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace platform
