/*
 * Describes one picture offered in a select-of-images question, with its sentence and sound.
 */
#include "records/YQCourseTestSelectOfImagesOptionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseTestSelectOfImagesOptionModel::declaration() {
  using M = YQCourseTestSelectOfImagesOptionModel;
  // `is_right` is read as a truth value and marks a picture as a right answer; the question's
  // `right_options` holds the number to pick.
  static const auto type = RecordType::declare<M>(
      "YQCourseTestSelectOfImagesOptionModel", {
                                                   {"image_url", "image", &M::image_url, Address{}},
                                                   {"sentence", &M::sentence},
                                                   {"audio_url", "audio", &M::audio_url, Address{}},
                                                   {"is_right", &M::is_right, TruthValue{}},
                                               });
  return type;
}
