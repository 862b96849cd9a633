/*
 * Describes one sentence of a follow-read practice, with the picture, text and model reading from
 * the service.
 */
#include "records/YQCourseTestFollowReadOptionModel.h"

using namespace records;

const RecordType& YQCourseTestFollowReadOptionModel::declaration() {
  using M = YQCourseTestFollowReadOptionModel;
  // The recording mark, the recording's address and the evaluation are local fields without a JSON
  // key, since they arise on the device while the child practises.
  static const auto type =
      RecordType::declare<M>("YQCourseTestFollowReadOptionModel",
                             {
                                 {"image_url", "cover", &M::image_url},
                                 {"sentence", &M::sentence},
                                 {"sentence_url", "audio", &M::sentence_url},
                                 Field::local("is_user_recording", &M::is_user_recording),
                                 Field::local("user_recording_url", &M::user_recording_url),
                                 Field::local("evaluate_level", &M::evaluate_level),
                             });
  return type;
}
