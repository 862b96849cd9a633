/*
 * Describes an audio or video resource, lifting its video addresses out of the nested
 * "mvs_video_info" object as one JSON object.
 */
#include "records/YQCourseResourceModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseResourceModel::declaration() {
  // Visibility counts a null as 1, so a resource with a null "is_visible" is open. Equality rests
  // on `resource_id` alone: the same id with another name or cover is still the same resource.
  static const auto type =
      RecordType::declare<YQCourseResourceModel>(
          "YQCourseResourceModel",
          {
              {"resource_id", &YQCourseResourceModel::resource_id},
              {"resource_name", &YQCourseResourceModel::resource_name},
              {"is_visible", &YQCourseResourceModel::is_visible, Visibility{}},
              {"resource_type", &YQCourseResourceModel::resource_type, TextForm{}},
              {"resource_cover", &YQCourseResourceModel::resource_cover},
              {"audio_url", &YQCourseResourceModel::audio_url},
              {"audio_lyric", &YQCourseResourceModel::audio_lyric},
              {"duration", &YQCourseResourceModel::duration},
              {"video_play_url", "mvs_video_info.video_play_url",
               &YQCourseResourceModel::video_play_url, ObjectOnly{}},
          })
          .identifiedBy({"resource_id"});
  return type;
}
