#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace platform {

// JSON read from outside the program (answers, archives, stored files). Text nested deeper
// than kMaxDepth is refused as malformed before it is parsed, so that nothing that later walks
// the value (copies, text forms, comparisons) can run out of stack.
class JsonText {
 public:
  static constexpr int kMaxDepth = 512;

  JsonText() = delete;

  // The value, or a discarded value when the text is no JSON or nests too deep.
  static nlohmann::json parse(std::string_view text);
  // Whether lists and dictionaries open more than `limit` levels deep (texts inside strings do
  // not count). One pass over the text.
  static bool nestsDeeperThan(std::string_view text, int limit);
};

}  // namespace platform
