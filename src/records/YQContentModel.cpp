/*
 * Maps a feed content, its pictures and its nested video data to one record, and translates the
 * service's content type into the number used by the screens. The mapping stores the type as text,
 * and the translation runs on that text whenever it is asked for. The detail record builds on the
 * table made here, so a changed entry reaches that record too.
 */
#include "records/YQContentModel.h"

#include "platform/base/Text.h"
#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQContentModel::declaration() {
  // Field::local entries name a member but no service key, as the application supplies those
  // values. Video size and play addresses come from inside mvs_video_info, and babyAge is read
  // from age. comment_count goes through NumberReading, the conversion that numberFromValue also
  // offers.
  static const auto type = RecordType::declare<YQContentModel>(
      "YQContentModel",
      {
          {"content_id", &YQContentModel::content_id},
          {"content_type", &YQContentModel::content_type},
          {"title", &YQContentModel::title},
          {"is_mvs", &YQContentModel::is_mvs, TextForm{}},
          {"vid", &YQContentModel::vid},
          {"resource_path", &YQContentModel::resource_path},
          Field::local("video_url", &YQContentModel::video_url),
          {"video_width", "mvs_video_info.video_width", &YQContentModel::video_width, TextForm{}},
          {"video_height", "mvs_video_info.video_height", &YQContentModel::video_height,
           TextForm{}},
          Field::local("durationFormat", &YQContentModel::durationFormat),
          {"video_play_url", "mvs_video_info.video_play_url", &YQContentModel::video_play_url},
          {"radio_url", &YQContentModel::radio_url},
          {"radio_duration", &YQContentModel::radio_duration},
          Field::local("radio_lyric", &YQContentModel::radio_lyric),
          {"read_time", &YQContentModel::read_time},
          {"isbn_id", &YQContentModel::isbn_id},
          {"cover", &YQContentModel::cover},
          {"cover_middle", &YQContentModel::cover_middle},
          {"cover_thumb", &YQContentModel::cover_thumb},
          {"created_at", &YQContentModel::created_at, TextForm{}},
          {"pub_time", &YQContentModel::pub_time, TextForm{}},
          {"updated_at", &YQContentModel::updated_at},
          {"push_desc", &YQContentModel::push_desc},
          {"push_date", &YQContentModel::push_date},
          {"is_pushed", &YQContentModel::is_pushed},
          {"summary", &YQContentModel::summary},
          Field::local("showAllSummary", &YQContentModel::showAllSummary),
          {"is_open", &YQContentModel::is_open, TextForm{}},
          {"is_html", &YQContentModel::is_html, TextForm{}},
          {"type", &YQContentModel::type, TextForm{}},
          {"user_id", &YQContentModel::user_id},
          {"user_name", &YQContentModel::user_name},
          {"avatar", &YQContentModel::avatar},
          {"images", &YQContentModel::images, RecordListOf<YQContentImageModel>{}},
          {"imageCount", "image_count", &YQContentModel::imageCount, TextForm{}},
          {"baby_id", &YQContentModel::baby_id},
          {"babyAge", "age", &YQContentModel::babyAge, TextForm{}},
          {"praise", &YQContentModel::praise},
          {"click", &YQContentModel::click},
          {"comment_count", &YQContentModel::comment_count, NumberReading{}},
          {"is_columnist", &YQContentModel::is_columnist, TextForm{}},
          {"is_default_cover", &YQContentModel::is_default_cover},
          {"zhuanlan_category", &YQContentModel::zhuanlan_category},
          {"category_name", &YQContentModel::category_name},
          {"category_id", &YQContentModel::category_id},
          {"friend_status", &YQContentModel::friend_status},
          {"praise_status", &YQContentModel::praise_status},
          {"collection_status", &YQContentModel::collection_status, TextForm{}},
          {"store_id", &YQContentModel::store_id},
          {"store_name", &YQContentModel::store_name},
          {"store_domain", &YQContentModel::store_domain},
          {"store_logo", &YQContentModel::store_logo},
      });
  return type;
}

int YQContentModel::contentType() const { return screenNumberOfContentType(content_type); }

int YQContentModel::screenNumberOfContentType(const std::optional<std::string>& contentType) {
  // The nil test must come before the dereference. Trimming serves only the blank test: the
  // comparisons below use the text as it came, so "1" with a space beside it falls through to 2.
  if (!contentType || platform::Text::trim(*contentType).empty()) return 2;
  const std::string& type = *contentType;
  if (type == "1") return 1;
  // The two numberings overlap without agreeing: the service's "2" is video and becomes 4, while
  // its "4" is an article and becomes 2. Never pass a result back in as a service type.
  if (type == "2") return 4;
  if (type == "3") return 3;
  if (type == "5") return 0;
  // Articles, type "4", end here together with unknown types, so a new service type is shown as an
  // article until it gets its own line above.
  return 2;
}

// Gives callers outside the mapping the same reading as comment_count gets; the result is
// optional, so check it before use.
std::optional<double> YQContentModel::numberFromValue(const nlohmann::json& value) {
  return NumberReading::read(value);
}
