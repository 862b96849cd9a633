#include "foundation/YQURL.h"

#include <cctype>
#include <cstring>

#include "platform/base/Text.h"

namespace {
bool isAddressCharacter(unsigned char c) {
  return std::isalnum(c) || (c != 0 && std::strchr("-_.!~*'();/?:@&=+$,%#", c) != nullptr);
}

// The characters may all stand in an address; escapes are complete; one fragment at most.
bool isWellFormed(const std::string& text) {
  bool inFragment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isAddressCharacter(c)) return false;
    if (c == '%') {
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        return false;
      }
    }
    if (c == '#') {
      if (inFragment) return false;
      inFragment = true;
    }
  }
  return true;
}

bool hasSchemeAndHost(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  if (text.compare(colon + 1, 2, "//") != 0) return false;
  const auto start = colon + 3;
  const auto end = text.find_first_of("/?#", start);
  std::string authority = text.substr(start, end == std::string::npos ? end : end - start);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (auto port = authority.find(':'); port != std::string::npos) authority.erase(port);
  return !authority.empty();
}
}  // namespace

std::optional<std::string> yq_URLWithObject(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  const std::string text = platform::Text::describe(value);
  if (!isWellFormed(text) || !hasSchemeAndHost(text)) return std::nullopt;
  return text;
}
