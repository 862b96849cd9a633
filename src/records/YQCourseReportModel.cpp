/*
 * Describes a course report, with the score and the completion mark read as whole numbers.
 */
#include "records/YQCourseReportModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseReportModel::declaration() {
  using M = YQCourseReportModel;
  // `sentences` is filled from the key "reports" and stays a plain JSON list, so its readers must
  // take "sentence" out of the elements themselves.
  static const auto type = RecordType::declare<M>(
      "YQCourseReportModel", {
                                 {"score", &M::score, WholeNumber{}},
                                 {"audio_duration", &M::audio_duration},
                                 {"video_duration", &M::video_duration},
                                 {"sentences", "reports", &M::sentences},
                                 {"is_completed", &M::is_completed, WholeNumber{}},
                             });
  return type;
}
