/*
 * Turns single JSON values from the service into typed record fields, tolerating the loose forms
 * they may arrive in. The conversion objects keep no state between calls; Field::assign runs one,
 * stores a filled `out` in the member, resets the member when `out` stays empty, and passes a
 * false return on as failure. Text is scanned by the private helpers at the top, which separate
 * strict reading (the whole text must fit) from lenient reading (leading digits count, the rest is
 * ignored). Several conversions build on others' rules, so a change to a shared helper reaches
 * more than one field kind.
 */
#include "records/Conversions.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/Text.h"

namespace records {

using nlohmann::json;

namespace {

// The cast matters: std::isspace has undefined behaviour for a negative char, which bytes of UTF-8
// text can be.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns false in every case, so a caller can set the error and fail in a single return
// statement.
bool cannotConvert(const char* conversion, const json& value, std::string& error) {
  error = std::string(conversion) + " cannot convert a " + value.type_name();
  return false;
}

// Position after leading white space and an optional sign; `negative` tells the sign.
std::size_t skipSpaceAndSign(const std::string& text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  negative = false;
  // At most one sign is consumed: "--5" stops at the second '-', so a digit scan from there finds
  // nothing and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return i;
}

double clampToWhole(double value) {
  const double cut = std::trunc(value);
  // LLONG_MAX has no exact double and converts to 2^63, hence >= rather than >. The result stays a
  // double, so no out-of-range integer cast takes place.
  if (cut >= static_cast<double>(LLONG_MAX)) return static_cast<double>(LLONG_MAX);
  if (cut <= static_cast<double>(LLONG_MIN)) return static_cast<double>(LLONG_MIN);
  return cut;
}

// The number that the leading digits of `text` spell, 0 when there are none (unbounded: the
// callers decide what a number beyond a whole number's range gives).
double leadingDigits(const std::string& text) {
  bool negative = false;
  std::size_t i = skipSpaceAndSign(text, negative);
  double value = 0;
  // Summing in a double avoids integer overflow on long digit runs, at the price of exactness
  // beyond 2^53. For " -12ab" the value goes 0, 1, 12 and is then negated to -12; "2.9" stops at
  // the point and gives 2.
  for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// Digits beyond the 64-bit range end at the nearest bound here, whereas checkedWhole turns them
// into no value.
double leadingWholeNumber(const std::string& text) { return clampToWhole(leadingDigits(text)); }

// The whole part of a number, or nothing when no 64-bit whole number holds it (not finite or
// out of range): the service's strange values read as missing, never as a made-up bound.
std::optional<double> checkedWhole(double value) {
  const auto whole = platform::Numbers::whole<long long>(value);
  if (!whole) return std::nullopt;
  return static_cast<double>(*whole);
}

// A whole text that spells a decimal number ("12", "-3", "2.5"), else nothing.
std::optional<double> readNumberText(const std::string& text) {
  std::size_t start = 0;
  // std::from_chars accepts a leading '-' but not '+', so a plus is stepped over by hand. After it
  // a minus is refused, so "+-3" gives nothing.
  if (!text.empty() && text[0] == '+') start = 1;
  std::size_t i = start;
  if (i < text.size() && text[i] == '-' && start == 0) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  // This shape check comes before from_chars because that would also accept "1e5", "inf" and
  // "nan". Spaces and trailing characters fail here too, while ".5" and "5." pass with their one
  // digit.
  if (digits == 0 || i != text.size()) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Characters that may stand in an address as they are.
bool isAddressCharacter(char c) {
  // Bytes of non-ASCII text are refused whether char is signed (they are negative) or unsigned
  // (they are above 127), so such text must arrive percent-encoded.
  if (c <= ' ' || c >= 127) return false;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return false;
    default:
      return true;
  }
}

bool isValidAddressText(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isAddressCharacter(text[i])) return false;
    // A '%' must be followed by two hex digits: "%2F" passes, "%4G" and a closing "%2" do not. The
    // length test comes first and keeps both reads inside the text.
    if (text[i] == '%' &&
        (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
         !std::isxdigit(static_cast<unsigned char>(text[i + 2])))) {
      return false;
    }
  }
  return true;
}

// True when `text` has a scheme ("https:") followed by "//" and a non-empty host.
bool hasSchemeAndHost(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  std::size_t i = 1;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  if (text.compare(i, 3, "://") != 0) return false;
  const std::size_t authorityStart = i + 3;
  const std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
  std::string authority = text.substr(authorityStart, authorityEnd == std::string::npos
                                                          ? std::string::npos
                                                          : authorityEnd - authorityStart);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == '[') {
    // A bracketed IPv6 host contains colons, so it is judged before the port cut; "[]" fails
    // because its ']' sits at index 1.
    return authority.find(']') != std::string::npos && authority.find(']') > 1;
  }
  if (auto colon = authority.find(':'); colon != std::string::npos) authority.erase(colon);
  return !authority.empty();
}

}  // namespace

bool TextForm::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  out = value ? platform::Text::describe(*value) : std::string("(null)");
  return true;
}

bool TextOrNothing::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  // Nothing is accepted silently; only a present value of another kind is logged.
  if (!value) return true;
  if (value->is_string()) {
    out = value->get<std::string>();
  } else {
    platform::Log::info(std::string("ignored a ") + value->type_name() + " where text belongs");
  }
  return true;
}

std::optional<double> NumberReading::read(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return readNumberText(value.get<std::string>());
  return std::nullopt;
}

bool NumberReading::operator()(const json* value, std::optional<Value>& out,
                               std::string& error) const {
  if (!value) return true;
  // Lists and objects fail the record here, though read() itself would merely give no value for
  // them; unreadable text takes that milder path.
  if (value->is_array() || value->is_object())
    return cannotConvert("number reading", *value, error);
  out = read(*value);
  return true;
}

bool WholeNumber::operator()(const json* value, std::optional<Value>& out,
                             std::string& error) const {
  if (!value) {
    out = 0;
  } else if (value->is_boolean()) {
    out = value->get<bool>() ? 1 : 0;
  } else if (value->is_number()) {
    out = checkedWhole(value->get<double>());
  } else if (value->is_string()) {
    // Uses the unclamped digits so that checkedWhole can still see that a number is too large and
    // drop it.
    out = checkedWhole(leadingDigits(value->get<std::string>()));
  } else {
    return cannotConvert("whole number", *value, error);
  }
  return true;
}

bool TruthValue::operator()(const json* value, std::optional<Value>& out,
                            std::string& error) const {
  if (!value) {
    out = false;
  } else if (value->is_boolean()) {
    out = value->get<bool>();
  } else if (value->is_number()) {
    out = value->get<double>() != 0;
  } else if (value->is_string()) {
    const auto text = value->get<std::string>();
    bool negative = false;
    // Sign and leading zeros are skipped to reach the deciding character: "-007" is true through
    // its 7, "000" runs out and is false. "0.5" is false as text because it stops at the point,
    // although the number 0.5 is true.
    std::size_t i = skipSpaceAndSign(text, negative);
    while (i < text.size() && text[i] == '0') ++i;
    const char c = i < text.size() ? text[i] : '\0';
    out = c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  } else {
    return cannotConvert("truth value", *value, error);
  }
  return true;
}

bool DayDate::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  if (!value || !value->is_string()) return true;
  if (auto seconds = platform::Dates::parse(value->get<std::string>(), "yyyy-MM-dd")) {
    out = Date{*seconds};
  }
  return true;
}

bool SexCode::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  if (!value || !value->is_string()) return true;
  const auto text = value->get<std::string>();
  // The match is exact, so text with surrounding spaces passes through unchanged.
  out = text == "男" ? "1" : text == "女" ? "2" : text;
  return true;
}

bool ObjectOnly::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  if (value && value->is_object()) out = *value;
  return true;
}

std::optional<std::string> Address::read(const json& value) {
  if (value.is_null()) return std::nullopt;
  // Values of other kinds go through their text form and the same two checks, so a number such as
  // 12 fails for lack of a scheme.
  auto text = platform::Text::describe(value);
  if (!isValidAddressText(text) || !hasSchemeAndHost(text)) return std::nullopt;
  return text;
}

bool Address::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  if (value) out = read(*value);
  return true;
}

bool Visibility::operator()(const json* value, std::optional<Value>& out,
                            std::string& error) const {
  // Nothing must be caught before delegating, since WholeNumber would turn it into 0.
  if (!value) {
    out = 1;
    return true;
  }
  return WholeNumber()(value, out, error);
}

bool PointOfPair::operator()(const json* value, std::optional<Value>& out, std::string&) const {
  // Set before the checks so that every early return still delivers a point instead of leaving the
  // field to be reset.
  out = Point{};
  if (!value || !value->is_array() || value->size() != 2) return true;
  // Each coordinate is read by itself and falls back to 0, so ["12px", null] gives (12, 0).
  // Oversized numbers are clamped, not dropped, because a point has no way to lack one coordinate.
  auto whole = [](const json& v) -> double {
    if (v.is_number()) return clampToWhole(v.get<double>());
    if (v.is_string()) return leadingWholeNumber(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return 0;
  };
  out = Point{whole((*value)[0]), whole((*value)[1])};
  return true;
}

}  // namespace records
