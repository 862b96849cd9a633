#pragma once

#include <optional>
#include <string>

namespace platform {

// The on-screen keyboard's current input mode. Tests switch it (to "emoji", or to a keyboard
// that reports no language) as a person would switch keyboards.
class Keyboard {
 public:
  static Keyboard& current();

  // "zh-Hans" by default; "emoji" for the emoji keyboard; nothing when unknown.
  const std::optional<std::string>& primaryLanguage() const { return language_; }
  void setPrimaryLanguage(std::optional<std::string> language) { language_ = std::move(language); }
  void reset() { language_ = "zh-Hans"; }

 private:
  std::optional<std::string> language_ = "zh-Hans";
};

}  // namespace platform
