/*
 * Describes one line of a read-aloud dialog, joining what the service sends with what the app
 * keeps beside it.
 */
#include "records/YQCourseTestDialogOptionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseTestDialogOptionModel::declaration() {
  using M = YQCourseTestDialogOptionModel;
  // Field::local entries name no JSON key: `evaluate_score` is set by the practice, not by the
  // service. `sentence_audio_url` is read from "audio".
  static const auto type = RecordType::declare<M>(
      "YQCourseTestDialogOptionModel", {
                                           {"sentence", &M::sentence},
                                           {"sentence_audio_url", "audio", &M::sentence_audio_url},
                                           Field::local("user_audio_url", &M::user_audio_url),
                                           {"trigger_second", &M::trigger_second, NumberReading{}},
                                           Field::local("evaluate_score", &M::evaluate_score),
                                       });
  return type;
}
