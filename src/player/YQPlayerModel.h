#pragma once

#include <cstdint>
#include <memory>

#include "records/RecordOf.h"
#include "records/RecordValues.h"

class YQCourseResourceModel;

// One entry of the audio and video screens' playlists: an audio or video resource with the
// addresses the players need. Made only from a course resource; never read from JSON. Two
// items are equal when their titles, kinds, purchase flags and playing flags are.
class YQPlayerModel : public records::RecordOf<YQPlayerModel> {
 public:
  static constexpr std::int64_t Video = 2;
  static constexpr std::int64_t Audio = 3;

  records::Text content_id;
  records::Number type = 0.0;  // 2 video, 3 audio, 0 neither
  records::Text title;
  records::Text cover_url;  // an address
  records::Text audio_url;  // an address
  records::Text lrc_url;    // an address
  records::Text video_url_f0;
  records::Text video_url_f10;
  records::Text video_url_f20;
  records::Text video_url_f30;
  records::Text duration;
  records::Text share_url;
  records::Flag invisible = false;  // must be bought before it plays
  records::Flag playing = false;    // the item the video screen plays

  static const records::RecordType& declaration();
  static std::shared_ptr<YQPlayerModel> initWithResource(const YQCourseResourceModel& resource);
  bool isPlaying() const { return playing; }
};
