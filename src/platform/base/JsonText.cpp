/*
 * Measures the nesting of JSON text before parsing it, so that only text within the limit reaches
 * the parser. Text nested too deep and malformed text both come back as a discarded value, not an
 * exception, so callers test is_discarded().
 */
#include "platform/base/JsonText.h"

#include "platform/base/Log.h"

namespace platform {

bool JsonText::nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char c = *at++;
    if (c == '"') {
      // Skip the string: only an unescaped quote ends it.
      while (at < end && *at != '"') at += *at == '\\' && at + 1 < end ? 2 : 1;
      if (at < end) ++at;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[[" answers true at the third bracket.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // Bracket kinds are not matched; stray closers are left for the parser to reject.
      --depth;
    }
  }
  return false;
}

nlohmann::json JsonText::parse(std::string_view text) {
  if (nestsDeeperThan(text, kMaxDepth)) {
    Log::warning("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels refused (" +
                 std::to_string(text.size()) + " bytes)");
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace platform
