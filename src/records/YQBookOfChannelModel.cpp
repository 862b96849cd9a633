/*
 * Maps a book of a channel or goods item; goods_img takes its value from the key goods_img_thumb.
 */
#include "records/YQBookOfChannelModel.h"

using namespace records;

const RecordType& YQBookOfChannelModel::declaration() {
  using M = YQBookOfChannelModel;
  // No entry names a conversion. is_locked stays an optional number here, so a reader has to
  // handle empty as well as 0.
  static const auto type = RecordType::declare<M>(
      "YQBookOfChannelModel", {
                                  {"channel_id", &M::channel_id},
                                  {"isbn_id", &M::isbn_id},
                                  {"is_recommend", &M::is_recommend},
                                  {"bookname", &M::bookname},
                                  {"goods_img", "goods_img_thumb", &M::goods_img},
                                  {"is_read", &M::is_read},
                                  {"is_locked", &M::is_locked},
                              });
  return type;
}
