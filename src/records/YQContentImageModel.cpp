/*
 * Maps a picture of a content, each member under its own key; content records use this type for
 * the elements of their images list.
 */
#include "records/YQContentImageModel.h"

using namespace records;

const RecordType& YQContentImageModel::declaration() {
  static const auto type = RecordType::declare<YQContentImageModel>(
      "YQContentImageModel", {
                                 {"image_id", &YQContentImageModel::image_id},
                                 {"image_url", &YQContentImageModel::image_url},
                                 {"thumb_image", &YQContentImageModel::thumb_image},
                             });
  return type;
}
