/*
 * Turns a MIME type into a media type identifier by cleaning it up and searching a small table
 * from the top.
 */
#include "platform/media/TypeIdentifiers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/base/Text.h"

namespace platform {

namespace {

// The MIME types must be in lower case here, since the key is lowercased before the comparison.
constexpr std::array<std::pair<const char*, const char*>, 9> kTable{{
    {"video/mp4", "public.mpeg-4"},
    {"video/mpeg", "public.mpeg"},
    {"video/x-m4v", "public.mpeg-4"},
    {"audio/mpeg", "public.mp3"},
    {"audio/mp3", "public.mp3"},
    {"audio/mp4", "public.mpeg-4-audio"},
    {"audio/x-m4a", "public.mpeg-4-audio"},
    {"audio/aac", "public.aac-audio"},
    {"application/x-mpegurl", "public.m3u-playlist"},
}};

}  // namespace

std::string TypeIdentifiers::preferredIdentifierForMIMEType(const std::string& mimeType) {
  // Without a semicolon find gives npos and substr keeps the whole text. "Video/MP4; codecs=x"
  // becomes "video/mp4".
  const std::string key = Text::asciiLowercased(Text::trim(mimeType.substr(0, mimeType.find(';'))));
  for (const auto& [mime, identifier] : kTable) {
    if (key == mime) return identifier;
  }
  return kFallback;
}

}  // namespace platform
