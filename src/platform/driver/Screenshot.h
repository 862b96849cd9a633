#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The screen as it is now, written as a PNG file: every shown window drawn at the display's
// scale.
class Screenshot {
 public:
  // The PNG bytes of the screen; nothing (the reason in `error`) when it cannot be made.
  static std::optional<std::string> png(std::string& error);
  // Writes the screen to `file` (a name ending ".png"); false, with the reason in `error`, when
  // the name is another kind's or the file cannot be written (the file is then left as it was).
  static bool write(const std::filesystem::path& file, std::string& error);
  // Writes `bytes` to `file` whole or not at all (a sibling file renamed over it), so that a
  // full disk leaves no half file behind.
  static bool writeBytes(const std::filesystem::path& file, const std::string& bytes,
                         std::string& error);
};

}  // namespace platform
