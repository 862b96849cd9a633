#pragma once

#include <limits>
#include <string>
#include <vector>

namespace platform {

// One stream of a media file.
struct MediaTrack {
  enum class Kind { Audio, Video };
  Kind kind = Kind::Audio;
  std::string codec;  // the decoder's short name: "mp3", "aac", "h264", "pcm_s16le" …
  int width = 0;      // video only
  int height = 0;
  int sampleRate = 0;  // audio only
  int channels = 0;
};

// What a probe learned of some bytes: whether they play, how long and which streams.
struct MediaInfo {
  bool playable = false;
  // Seconds; NaN when unknown.
  double duration = std::numeric_limits<double>::quiet_NaN();
  std::vector<MediaTrack> tracks;
  std::string format;  // the container's short name
  std::string reason;  // why the bytes do not play

  bool hasVideo() const;
  bool hasAudio() const;
  static MediaInfo notPlayable(std::string reason);
};

}  // namespace platform
