/*
 * Turns one entry of a follows or fans list into a record. The field table names a conversion for
 * some of the values: TextForm for the age and the two status fields, and the local
 * SecondsSince1970 for `create_at`. The same table carries the three fields that decide whether
 * two entries are the same.
 */
#include "records/YQFriendModel.h"

#include "records/Conversions.h"

using namespace records;
using nlohmann::json;

namespace {

// A number of seconds since 1970 (a number or a text that spells one) gives that moment;
// anything else, and nothing, leaves the field empty.
struct SecondsSince1970 {
  using Value = Date;
  // Returns true on every path, so an unreadable time is not reported as a failed conversion. The
  // error text has no name because nothing is written to it.
  bool operator()(const json* value, std::optional<Value>& out, std::string&) const {
    if (!value) return true;
    // Both 86400 and "86400" give 2 January 1970, 00:00 UTC; "soon" spells no number and leaves
    // `out` as it was.
    if (auto seconds = NumberReading::read(*value)) out = Date{*seconds};
    return true;
  }
};

}  // namespace

const RecordType& YQFriendModel::declaration() {
  // Entries with the same user but `following_id` "9" and "10" count as different, since all three
  // identifying fields must match.
  static const auto type = RecordType::declare<YQFriendModel>(
                               "YQFriendModel",
                               {
                                   {"user_id", &YQFriendModel::user_id},
                                   {"following_id", &YQFriendModel::following_id},
                                   {"follower_id", &YQFriendModel::follower_id},
                                   {"user_name", &YQFriendModel::user_name},
                                   {"avatar", &YQFriendModel::avatar},
                                   {"avatar_thumb", &YQFriendModel::avatar_thumb},
                                   {"province", &YQFriendModel::province},
                                   {"city", &YQFriendModel::city},
                                   {"signature", &YQFriendModel::signature},
                                   {"age", &YQFriendModel::age, TextForm{}},
                                   {"friend_status", &YQFriendModel::friend_status, TextForm{}},
                                   {"create_at", &YQFriendModel::create_at, SecondsSince1970{}},
                                   {"is_columnist", &YQFriendModel::is_columnist, TextForm{}},
                                   {"store_id", &YQFriendModel::store_id},
                                   {"store_name", &YQFriendModel::store_name},
                                   {"store_domain", &YQFriendModel::store_domain},
                                   {"store_logo", &YQFriendModel::store_logo},
                               })
                               .identifiedBy({"user_id", "user_name", "following_id"});
  return type;
}
