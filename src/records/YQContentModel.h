#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQContentImageModel.h"

// One content of a feed or list, with its pictures. `video_url`, `durationFormat`,
// `radio_lyric` and `showAllSummary` are filled by the application, never mapped.
class YQContentModel : public records::RecordOf<YQContentModel> {
 public:
  records::Text content_id;
  records::Text content_type;  // "1" pictures, "2" video, "3" audio, "4" article, "5" text
  records::Text title;
  records::Text is_mvs;
  records::Text vid;
  records::Text resource_path;
  records::Text video_url;
  records::Text video_width;
  records::Text video_height;
  records::Text durationFormat;
  records::JsonObject video_play_url;
  records::Text radio_url;
  records::Text radio_duration;
  records::Text radio_lyric;
  records::Text read_time;
  records::Text isbn_id;
  records::Text cover;
  records::Text cover_middle;
  records::Text cover_thumb;
  records::Text created_at;
  records::Text pub_time;
  records::Text updated_at;
  records::Text push_desc;
  records::Text push_date;
  records::Text is_pushed;
  records::Text summary;
  records::Flag showAllSummary = false;
  records::Text is_open;
  records::Text is_html;
  records::Text type;
  records::Text user_id;
  records::Text user_name;
  records::Text avatar;
  records::RecordList<YQContentImageModel> images;
  records::Text imageCount;
  records::Text baby_id;
  records::Text babyAge;
  records::Number praise;
  records::Number click;
  records::Number comment_count;
  records::Text is_columnist;
  records::Number is_default_cover;
  records::JsonList zhuanlan_category;
  records::Text category_name;
  records::Text category_id;
  records::Number friend_status;  // 1 or 3 when the user follows the author
  records::Number praise_status;
  records::Text collection_status;
  records::Text store_id;
  records::Text store_name;
  records::Text store_domain;
  records::Text store_logo;

  // The screens' number for `content_type`: 1 pictures, 4 video, 3 audio, 2 article, 0 text
  // record; 2 for a blank or unknown type. Worked out on every read, never stored.
  int contentType() const;
  // The screens' number for a service content type ("1" → 1, "2" → 4, "3" → 3, "5" → 0,
  // anything else, nil or blank → 2).
  static int screenNumberOfContentType(const std::optional<std::string>& type);

  // The number-reading conversion applied to one value.
  static std::optional<double> numberFromValue(const nlohmann::json& value);

  static const records::RecordType& declaration();
};
