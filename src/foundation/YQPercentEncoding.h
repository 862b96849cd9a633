#pragma once

#include <optional>
#include <string>

// UTF-8 percent escapes for addresses. Every character outside the kept set becomes "%XX" per
// byte (upper-case hexadecimal); multi-byte characters are escaped byte by byte.
class YQPercentEncoding {
 public:
  enum class Kept {
    // What may stand in an address as it is (RFC 2396 unreserved and reserved characters):
    // "/", "?", "&", "=", ":", "@", "+", "$", "," and ";" keep their role.
    Address,
    // What may stand inside one value of a path or query without changing its meaning
    // (RFC 2396 unreserved: letters, digits and "-_.!~*'()").
    PathValue,
    // Letters, digits and "-._~": a value that may itself be a whole address.
    QueryValue,
  };

  YQPercentEncoding() = delete;

  static std::string escape(const std::string& text, Kept kept);
  // Every escape replaced by its byte; nothing when an escape is malformed or the bytes are
  // not UTF-8.
  static std::optional<std::string> unescape(const std::string& text);
};
