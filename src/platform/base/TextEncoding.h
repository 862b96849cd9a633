#pragma once

#include <optional>
#include <string>

namespace platform {

// Bytes of a named character set to UTF-8 text. A decode stops at the first invalid or
// incomplete sequence and gives nothing; no character is ever substituted.
class TextEncoding {
 public:
  // "UTF-8" checks the bytes; any other name goes to ICU's converter ("GB18030", ...).
  static std::optional<std::string> decode(const std::string& bytes, const std::string& charset);
  static bool isValidUTF8(const std::string& bytes);
  // The bytes as UTF-8 text, each invalid or incomplete sequence a replacement character
  // (U+FFFD): for text from outside that must be kept rather than refused.
  static std::string validUTF8(const std::string& bytes);
};

}  // namespace platform
