/*
 * Flattens the nested "baby_channel" object into the record's channel fields and builds the
 * courses around it as records of one shared type.
 */
#include "records/YQCourseModel.h"

#include "records/Conversions.h"
#include "records/NestedRecord.h"
#include "records/RecordListOf.h"

using namespace records;

// The static is built on the first call and shared by later ones, so callers get a reference to
// the same description.
const RecordType& YQCourseModel::declaration() {
  using M = YQCourseModel;
  static const auto type = RecordType::declare<M>(
      "YQCourseModel",
      {
          {"channel_id", "baby_channel.channel_id", &M::channel_id, TextForm{}},
          {"channel_name", "baby_channel.channel_name", &M::channel_name},
          {"subChannels", "baby_channel.sub_channels", &M::subChannels,
           RecordListOf<YQChannelModel>{false}},
          {"current_course", &M::current_course, RecordFromObject<YQOfferCourseModel>{}},
          {"pre_courses", &M::pre_courses, RecordListOf<YQOfferCourseModel>{false}},
          {"next_course", &M::next_course, RecordFromObject<YQOfferCourseModel>{}},
      });
  return type;
}
