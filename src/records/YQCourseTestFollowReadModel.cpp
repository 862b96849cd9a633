/*
 * Describes the follow-read record, whose single "options" key is the one the practice record
 * wraps its "repeat" list in, so both must change together.
 */
#include "records/YQCourseTestFollowReadModel.h"

#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQCourseTestFollowReadModel::declaration() {
  using M = YQCourseTestFollowReadModel;
  static const auto type = RecordType::declare<M>(
      "YQCourseTestFollowReadModel",
      {{"options", &M::options, RecordListOf<YQCourseTestFollowReadOptionModel>{false}}});
  return type;
}
