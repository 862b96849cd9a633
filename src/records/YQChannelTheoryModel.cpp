/*
 * Maps a channel's theory page, flattening the nested video data into the record.
 */
#include "records/YQChannelTheoryModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQChannelTheoryModel::declaration() {
  using M = YQChannelTheoryModel;
  // A dotted path steps into a nested object: video_cover is read from video_cover inside
  // mvs_video_info. Address lets a link through only with scheme and host.
  static const auto type = RecordType::declare<M>(
      "YQChannelTheoryModel",
      {
          {"channel_id", &M::channel_id, TextForm{}},
          {"channel_name", &M::channel_name},
          {"introduce", &M::introduce},
          {"video_play_url", "mvs_video_info.video_play_url", &M::video_play_url},
          {"video_cover", "mvs_video_info.video_cover", &M::video_cover},
          {"booklist_name", &M::booklist_name},
          {"booklist_url", &M::booklist_url, Address{}},
          {"booklist_cover", &M::booklist_cover, TextForm{}},
          {"share_url", &M::share_url, Address{}},
      });
  return type;
}
