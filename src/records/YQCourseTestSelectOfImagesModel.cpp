/*
 * Describes one question of a select-of-images practice, with its sounds read as addresses and its
 * pictures as option records.
 */
#include "records/YQCourseTestSelectOfImagesModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQCourseTestSelectOfImagesModel::declaration() {
  using M = YQCourseTestSelectOfImagesModel;
  // `right_options` is a whole number, a count, while "options" is the list of pictures to choose
  // from; the two similar keys are not interchangeable.
  static const auto type = RecordType::declare<M>(
      "YQCourseTestSelectOfImagesModel",
      {
          {"isc_id", &M::isc_id},
          {"question", &M::question},
          {"question_audio_url", "question_audio", &M::question_audio_url, Address{}},
          {"right_audio_url", "right_audio", &M::right_audio_url, Address{}},
          {"wrong_audio_url", "wrong_audio", &M::wrong_audio_url, Address{}},
          {"right_options", &M::right_options, WholeNumber{}},
          {"options", &M::options, RecordListOf<YQCourseTestSelectOfImagesOptionModel>{false}},
      });
  return type;
}
