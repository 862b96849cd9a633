#pragma once

#include <filesystem>

namespace sywservice {

// Writes a short MP4 video (MPEG-4 video, no sound) of moving colour bands through FFmpeg's
// libraries: the sample video of courses and contents.
class SampleVideoWriter {
 public:
  static void write(const std::filesystem::path& file, double seconds, int width, int height);
};

}  // namespace sywservice
