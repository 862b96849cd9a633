/*
 * Describes a mission of a course, reading its two marks as truth values and its id and type in
 * text form.
 */
#include "records/YQCourseMissionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseMissionModel::declaration() {
  // `type` and `name` take their values from the longer keys "mission_type" and "mission_name".
  static const auto type = RecordType::declare<YQCourseMissionModel>(
      "YQCourseMissionModel",
      {
          {"mission_id", &YQCourseMissionModel::mission_id, TextForm{}},
          {"type", "mission_type", &YQCourseMissionModel::type, TextForm{}},
          {"name", "mission_name", &YQCourseMissionModel::name},
          {"is_enforce", &YQCourseMissionModel::is_enforce, TruthValue{}},
          {"is_completed", &YQCourseMissionModel::is_completed, TruthValue{}},
      });
  return type;
}
