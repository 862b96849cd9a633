/*
 * Describes a course section and spreads its video addresses over four text fields, where the
 * content and resource records keep them together in one object.
 */
#include "records/YQCourseSectionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseSectionModel::declaration() {
  // The dots in a path step into nested objects: "mvs_video_info.video_play_url.f10" takes "f10"
  // from "video_play_url" inside "mvs_video_info". `is_visible` is read as a WholeNumber, not with
  // the Visibility conversion of the resource record, so the rule that a null counts as 1 is not
  // applied by this table.
  static const auto type = RecordType::declare<YQCourseSectionModel>(
      "YQCourseSectionModel",
      {
          {"section_id", &YQCourseSectionModel::section_id, TextForm{}},
          {"section_name", &YQCourseSectionModel::section_name},
          {"resource_id", &YQCourseSectionModel::resource_id},
          {"vid", &YQCourseSectionModel::vid},
          {"cover", &YQCourseSectionModel::cover},
          {"video_play_url_f0", "mvs_video_info.video_play_url.f0",
           &YQCourseSectionModel::video_play_url_f0},
          {"video_play_url_f10", "mvs_video_info.video_play_url.f10",
           &YQCourseSectionModel::video_play_url_f10},
          {"video_play_url_f20", "mvs_video_info.video_play_url.f20",
           &YQCourseSectionModel::video_play_url_f20},
          {"video_play_url_f30", "mvs_video_info.video_play_url.f30",
           &YQCourseSectionModel::video_play_url_f30},
          {"is_video", &YQCourseSectionModel::is_video, WholeNumber{}},
          {"is_audio", &YQCourseSectionModel::is_audio, WholeNumber{}},
          {"is_practice", &YQCourseSectionModel::is_practice, WholeNumber{}},
          {"is_completed", &YQCourseSectionModel::is_completed, WholeNumber{}},
          {"is_visible", &YQCourseSectionModel::is_visible, WholeNumber{}},
          {"resource_sort", &YQCourseSectionModel::resource_sort},
      });
  return type;
}
