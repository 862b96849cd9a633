/*
 * Answers which kinds of stream a probe found, both false for an empty track list, and builds the
 * unplayable result, which keeps an unknown length and no tracks.
 */
#include "platform/media/MediaInfo.h"

#include <algorithm>

namespace platform {

bool MediaInfo::hasVideo() const {
  return std::any_of(tracks.begin(), tracks.end(),
                     [](const MediaTrack& t) { return t.kind == MediaTrack::Kind::Video; });
}

bool MediaInfo::hasAudio() const {
  return std::any_of(tracks.begin(), tracks.end(),
                     [](const MediaTrack& t) { return t.kind == MediaTrack::Kind::Audio; });
}

MediaInfo MediaInfo::notPlayable(std::string reason) {
  MediaInfo info;
  info.reason = std::move(reason);
  return info;
}

}  // namespace platform
