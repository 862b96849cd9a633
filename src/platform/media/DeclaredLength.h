#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a media file's own structure says about its length, read without a decoder: a WAV's
// data chunk announces its size, and an MP3's frames announce theirs in their headers. A file
// whose bytes end before what was announced was cut short, even where a demuxer would simply
// play the shorter part.
class DeclaredLength {
 public:
  DeclaredLength() = delete;

  // True when the first `available` bytes of the file end inside what its structure announces
  // (`format` is the demuxer's short name; only "wav" and "mp3" are read, others give false).
  static bool isCutShort(const std::string& path, std::int64_t available,
                         const std::string& format);
};

}  // namespace platform
