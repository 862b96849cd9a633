/*
 * Reads one favourite of the user from the service's JSON and tells whether it can be deleted by
 * its id. The field table is built on the first call of declaration(), and later calls return the
 * same object. The id check runs on text that TextForm has already converted, so the two must
 * change together.
 */
#include "records/YQFavoriteModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQFavoriteModel::declaration() {
  static const auto type = RecordType::declare<YQFavoriteModel>(
      "YQFavoriteModel", {
                             {"collection_id", &YQFavoriteModel::collection_id, TextForm{}},
                             {"user_name", &YQFavoriteModel::user_name},
                             {"content_id", &YQFavoriteModel::content_id, TextForm{}},
                             {"content_type", &YQFavoriteModel::content_type, TextForm{}},
                             {"created_at", &YQFavoriteModel::created_at, TextForm{}},
                             {"title", &YQFavoriteModel::title},
                             {"cover_middle", &YQFavoriteModel::cover_middle},
                             {"cover_thumb", &YQFavoriteModel::cover_thumb},
                             {"store_id", &YQFavoriteModel::store_id},
                             {"store_name", &YQFavoriteModel::store_name},
                             {"store_domain", &YQFavoriteModel::store_domain},
                             {"store_logo", &YQFavoriteModel::store_logo},
                         });
  return type;
}

// The presence test has to stay first, because the other two dereference the optional. An id of
// "17" passes, while a missing or empty one fails.
bool YQFavoriteModel::hasUsableCollectionId() const {
  // The text form of a JSON null is "(null)": no favourite the service knows.
  return collection_id && !collection_id->empty() && *collection_id != "(null)";
}
