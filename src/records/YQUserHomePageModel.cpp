/*
 * Maps a user's homepage by flattening the nested "userInfo" object into plain fields. Two entries
 * are read from the top level instead: `friend_status`, and the children, which the service sends
 * under "babyInfo".
 */
#include "records/YQUserHomePageModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQUserHomePageModel::declaration() {
  using M = YQUserHomePageModel;
  // An entry's second text is the path in the JSON, so "userInfo.content_count" fills
  // `contentCount`; TextForm keeps a count of 3 as "3".
  static const auto type = RecordType::declare<M>(
      "YQUserHomePageModel",
      {
          {"user_id", "userInfo.user_id", &M::user_id},
          {"user_name", "userInfo.user_name", &M::user_name},
          {"is_columnist", "userInfo.is_columnist", &M::is_columnist, TextForm{}},
          {"avatar", "userInfo.avatar", &M::avatar},
          {"province", "userInfo.province", &M::province},
          {"city", "userInfo.city", &M::city},
          {"signature", "userInfo.signature", &M::signature},
          {"contentCount", "userInfo.content_count", &M::contentCount, TextForm{}},
          {"frientCount", "userInfo.frient_count", &M::frientCount, TextForm{}},
          {"followCount", "userInfo.follow_count", &M::followCount, TextForm{}},
          {"friend_status", &M::friend_status, TextForm{}},
          {"babies", "babyInfo", &M::babies, RecordListOf<YQBabyModel>{}},
      });
  return type;
}
