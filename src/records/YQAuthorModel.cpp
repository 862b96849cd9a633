/*
 * Maps a columnist's JSON to its record through one table, built on first use and then shared.
 */
#include "records/YQAuthorModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQAuthorModel::declaration() {
  // Both numbers pass through WholeNumber, so friend_status can be compared with 1 or 3 directly
  // once it is known to hold a value.
  static const auto type = RecordType::declare<YQAuthorModel>(
      "YQAuthorModel", {
                           {"user_id", &YQAuthorModel::user_id},
                           {"user_name", &YQAuthorModel::user_name},
                           {"avatar", &YQAuthorModel::avatar},
                           {"signature", &YQAuthorModel::signature},
                           {"follow_count", &YQAuthorModel::follow_count, WholeNumber{}},
                           {"friend_status", &YQAuthorModel::friend_status, WholeNumber{}},
                       });
  return type;
}
