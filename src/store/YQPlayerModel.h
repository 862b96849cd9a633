#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The playlist item of the audio and video screens, as far as the offline store reads it: the
// item's id, kind, title and addresses.
class YQPlayerModel {
 public:
  enum Type : std::int64_t { Video = 2, Audio = 3 };

  std::optional<std::string> content_id;
  std::int64_t type = 0;
  std::optional<std::string> title;
  std::optional<std::string> cover_url;  // an address
  std::optional<std::string> audio_url;  // an address
  std::optional<std::string> video_url_f30;
  std::optional<std::string> video_url_f20;
  std::optional<std::string> video_url_f10;
};
