#pragma once

#include <filesystem>

namespace sywservice {

// Writes a short MP3 file of a soft tone through LAME: the sample audio of courses and contents.
class ToneMp3Writer {
 public:
  static void write(const std::filesystem::path& file, double seconds, double frequency);
};

}  // namespace sywservice
