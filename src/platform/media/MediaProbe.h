#pragma once

#include <cstdint>
#include <string>

#include "platform/media/MediaInfo.h"

namespace platform {

// Reads what a media file holds with FFmpeg's demuxers. The bytes may still be arriving: only
// the first `available` bytes of the file are read, and the whole is `total` long (-1 unknown).
// Bytes that are not media, are cut short or are missing give "not playable" with a reason;
// nothing here throws or crashes on bad input.
class MediaProbe {
 public:
  enum class Outcome {
    Known,           // the info is final
    NeedsMoreBytes,  // the bytes so far do not tell yet; ask again when more have arrived
  };
  struct Result {
    Outcome outcome = Outcome::Known;
    MediaInfo info;
  };

  // A whole file.
  static MediaInfo probeFile(const std::string& path);
  // A file that is filling up: `available` bytes from its start are there.
  static Result probePartial(const std::string& path, std::int64_t available, std::int64_t total);
};

}  // namespace platform
