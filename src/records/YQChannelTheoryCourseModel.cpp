/*
 * Maps a theory course to its record, with the two ids and the stage brought to text, and sets
 * what makes two courses the same.
 */
#include "records/YQChannelTheoryCourseModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQChannelTheoryCourseModel::declaration() {
  using M = YQChannelTheoryCourseModel;
  // Course id and name must both match, so one id under two names counts as two courses.
  static const auto type =
      RecordType::declare<M>("YQChannelTheoryCourseModel",
                             {
                                 {"course_number", &M::course_number, TextForm{}},
                                 {"course_id", &M::course_id, TextForm{}},
                                 {"course_name", &M::course_name},
                                 {"introduce", &M::introduce},
                                 {"introduce_img", &M::introduce_img},
                                 {"course_stage", &M::course_stage, TextForm{}},
                             })
          .identifiedBy({"course_id", "course_name"});
  return type;
}
