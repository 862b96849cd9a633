/*
 * Describes the picture of a select-in-image practice, its sounds for right and wrong taps, and
 * its spots.
 */
#include "records/YQCourseTestSelectOfImageModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQCourseTestSelectOfImageModel::declaration() {
  using M = YQCourseTestSelectOfImageModel;
  // The picture and both sounds pass through Address; their keys lack the "_url" of the field
  // names, as in "right_audio".
  static const auto type = RecordType::declare<M>(
      "YQCourseTestSelectOfImageModel",
      {
          {"isc_id", &M::isc_id},
          {"image_url", "image", &M::image_url, Address{}},
          {"right_audio_url", "right_audio", &M::right_audio_url, Address{}},
          {"wrong_audio_url", "wrong_audio", &M::wrong_audio_url, Address{}},
          {"options", &M::options, RecordListOf<YQCourseTestSelectOfImageOptionModel>{false}},
      });
  return type;
}
