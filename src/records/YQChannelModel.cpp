/*
 * Maps a channel or book list to a record made of text members, each under its own key.
 */
#include "records/YQChannelModel.h"

using namespace records;

const RecordType& YQChannelModel::declaration() {
  // is_booksheet is text, so test it against "1"; a mere presence test would also accept "0".
  static const auto type = RecordType::declare<YQChannelModel>(
      "YQChannelModel", {
                            {"channel_id", &YQChannelModel::channel_id},
                            {"channel_name", &YQChannelModel::channel_name},
                            {"is_default", &YQChannelModel::is_default},
                            {"icon_img", &YQChannelModel::icon_img},
                            {"is_booksheet", &YQChannelModel::is_booksheet},
                            {"cover_img", &YQChannelModel::cover_img},
                        });
  return type;
}
