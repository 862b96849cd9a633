/*
 * Describes a course node of the map, whose missions and attachments are read through the
 * declarations of their own records. The two picture pointers have no entry here, so reading JSON
 * does not concern them.
 */
#include "records/YQCourseMapCourseModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQCourseMapCourseModel::declaration() {
  using M = YQCourseMapCourseModel;
  // Both keys take part in equality: id "5" named "A" and id "5" named "B" are two different
  // courses.
  static const auto type =
      RecordType::declare<M>(
          "YQCourseMapCourseModel",
          {
              {"course_number", &M::course_number, TextForm{}},
              {"course_id", &M::course_id, TextForm{}},
              {"course_name", &M::course_name},
              {"course_icon", &M::course_icon, Address{}},
              {"icon_coordinate", &M::icon_coordinate, PointOfPair{}},
              {"background_img", &M::background_img, Address{}},
              {"section_count", &M::section_count, WholeNumber{}},
              {"completed_section_count", &M::completed_section_count, WholeNumber{}},
              {"is_open", &M::is_open, TextForm{}},
              {"missions", &M::missions, RecordListOf<YQCourseMissionModel>{}},
              {"attachments", &M::attachments, RecordListOf<YQCourseAttachmentModel>{}},
          })
          .identifiedBy({"course_id", "course_name"});
  return type;
}
