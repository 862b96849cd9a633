/*
 * Maps the keys of a course content record in the service's JSON to the fields of
 * YQCourseContentModel, through one table built on first use.
 */
#include "service/records/YQCourseContentModel.h"

#include "service/records/Conversions.h"

using namespace records;

const RecordType& YQCourseContentModel::declaration() {
  // A function-local static is made once, on the first call, and lives until the program ends, so
  // the returned reference stays valid. A new member needs a row here too, or the record type does
  // not know it.
  static const auto type = RecordType::declare<YQCourseContentModel>(
      "YQCourseContentModel", {
                                  {"content_id", &YQCourseContentModel::content_id, TextForm{}},
                                  {"content_type", &YQCourseContentModel::content_type, TextForm{}},
                                  {"title", &YQCourseContentModel::title},
                                  {"cover", &YQCourseContentModel::cover},
                                  {"cover_middle", &YQCourseContentModel::cover_middle},
                                  {"user_id", &YQCourseContentModel::user_id, TextForm{}},
                                  {"user_name", &YQCourseContentModel::user_name},
                                  {"is_mvs", &YQCourseContentModel::is_mvs, TextForm{}},
                                  {"vid", &YQCourseContentModel::vid},
                                  {"resource_path", &YQCourseContentModel::resource_path},
                                  {"radio_url", &YQCourseContentModel::radio_url},
                              });
  return type;
}
