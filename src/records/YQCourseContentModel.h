#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One content (video "2", audio "3", article "4") of an offered course. Two contents are the
// same content when both have the same `content_id`.
class YQCourseContentModel : public records::RecordOf<YQCourseContentModel> {
 public:
  records::Text content_id;
  records::Text title;
  records::Text summary;
  records::Text cover;
  records::Text cover_middle;
  records::Text user_id;
  records::Text content_type;
  records::Text is_mvs;  // "0": a file of the video-on-demand service, found by `vid`
  records::Text vid;
  records::Text resource_path;
  records::JsonObject video_play_url;  // addresses under "f0", "f10", "f20", "f30"
  records::Text radio_url;
  records::Text radio_img;
  records::Text radio_lyric;
  records::Text radio_duration;
  records::Text user_name;
  records::Text share_url;
  records::Text isbn_id;
  records::Text bookname;
  records::Number is_visible;  // 1: open
  records::Number is_read;     // 1 read, 0 unread, anything else neither

  static const records::RecordType& declaration();
};
