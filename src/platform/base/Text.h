#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text helpers in the platform's manner.
class Text {
 public:
  // The "%@" form of a JSON value: 12 → "12", 2.5 → "2.5", true → "1", null or missing →
  // "(null)", texts as they are, lists and dictionaries in the platform's description form.
  static std::string describe(const nlohmann::json& value);
  // The "%@" form of `object[key]`, "(null)" when the key is missing or `object` is no object.
  static std::string describe(const nlohmann::json& object, const std::string& key);
  // Fills each "%@" of `pattern` with the next argument, in order ("%%" is a percent sign).
  static std::string format(const std::string& pattern, const std::vector<std::string>& args);

  // Numeric comparison: runs of digits compare by value ("1.10" is after "1.9"), the rest
  // character by character. Returns -1, 0 or 1.
  static int compareNumeric(const std::string& a, const std::string& b);

  // True when the whole of `text` matches the regular expression (ICU syntax).
  static bool wholeMatch(const std::string& text, const std::string& pattern);

  static std::string trim(const std::string& text);  // spaces and line breaks at both ends
  // ASCII letters in lower case (schemes, MIME types, tag and header names); other bytes as
  // they are.
  static std::string asciiLowercased(std::string text);
  static std::vector<std::string> split(const std::string& text, char separator);
  static bool startsWith(const std::string& text, const std::string& prefix);
  static bool endsWith(const std::string& text, const std::string& suffix);
  // Number of UTF-16 units, as the platform counts a text's length.
  static std::size_t utf16Length(const std::string& text);
  // The longest start of `text` of at most `bytes` bytes that ends between UTF-8 characters.
  static std::string_view utf8Prefix(std::string_view text, std::size_t bytes);
};

}  // namespace platform
