#include "records/YQAvatarModel.h"

using namespace records;

// Maps an upload answer to its record: the keys avatar and avatar_thumb fill url and thumbUrl.
const RecordType& YQAvatarModel::declaration() {
  static const auto type = RecordType::declare<YQAvatarModel>(
      "YQAvatarModel", {
                           {"url", "avatar", &YQAvatarModel::url},
                           {"thumbUrl", "avatar_thumb", &YQAvatarModel::thumbUrl},
                       });
  return type;
}
