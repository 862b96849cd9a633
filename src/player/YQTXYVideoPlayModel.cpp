/*
 * Maps the cloud service's description of a video onto the record's fields.
 * YQTXYViewModel::videoPlayInfoWithPath() fills it from the answer's "data" object, so the keys
 * are relative to that object.
 */
#include "player/YQTXYVideoPlayModel.h"

#include "records/Conversions.h"

using records::Field;

const records::RecordType& YQTXYVideoPlayModel::declaration() {
  // Entries with two names pair a field with a different key, such as title with "video_title".
  // The static is built once, on first use.
  static const auto type = records::RecordType::declare<YQTXYVideoPlayModel>(
      "YQTXYVideoPlayModel",
      {
          {"title", "video_title", &YQTXYVideoPlayModel::title},
          {"desc", "video_desc", &YQTXYVideoPlayModel::desc},
          {"name", &YQTXYVideoPlayModel::name},
          {"duration", "video_play_time", &YQTXYVideoPlayModel::duration, records::WholeNumber{}},
          {"access_url", &YQTXYVideoPlayModel::access_url},
          {"play_url_f0", "video_play_url.f0", &YQTXYVideoPlayModel::play_url_f0},
          {"play_url_f10", "video_play_url.f10", &YQTXYVideoPlayModel::play_url_f10},
          {"play_url_f20", "video_play_url.f20", &YQTXYVideoPlayModel::play_url_f20},
          {"play_url_f30", "video_play_url.f30", &YQTXYVideoPlayModel::play_url_f30},
          {"cover_url", "video_cover", &YQTXYVideoPlayModel::cover_url},
      });
  return type;
}
