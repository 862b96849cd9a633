/*
 * Describes the whole course map, from the channel's own fields down to its courses, which in turn
 * read their missions and attachments through their own declarations.
 */
#include "records/YQCourseMapModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

// The current and next course ids use the same TextForm as `course_id` in the course nodes, so
// that they can be compared as text; change these conversions together.
const RecordType& YQCourseMapModel::declaration() {
  using M = YQCourseMapModel;
  // One damaged course or field never costs the child the rest of the map.
  const RecordListOf<YQCourseMapCourseModel> kEachCourse{.keepsGoodElements = true};
  // The list setting above is read only while this static is built on the first call. With three
  // courses of which one cannot be read, the other two stay.
  static const auto type = RecordType::declare<M>(
      "YQCourseMapModel", {
                              {"channel_id", &M::channel_id, TextForm{}},
                              {"channel_name", &M::channel_name, TextOrNothing{}},
                              {"channel_icon", &M::channel_icon, Address{}},
                              {"background_img", &M::background_img, Address{}},
                              {"channel_theory_name", &M::channel_theory_name, TextOrNothing{}},
                              {"channel_theory_icon", &M::channel_theory_icon, Address{}},
                              {"icon_coordinate", &M::icon_coordinate, PointOfPair{}},
                              {"current_course_id", &M::current_course_id, TextForm{}},
                              {"current_course_stage", &M::current_course_stage, TextForm{}},
                              {"next_course_id", &M::next_course_id, TextForm{}},
                              {"courses", &M::courses, kEachCourse},
                          });
  return type;
}
