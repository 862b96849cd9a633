/*
 * Describes one spot of a select-in-image practice, with its outline read as a list of points.
 */
#include "records/YQCourseTestSelectOfImageOptionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseTestSelectOfImageOptionModel::declaration() {
  using M = YQCourseTestSelectOfImageOptionModel;
  // The four bounds are local, as they follow from the outline: points (10,20), (30,20) and
  // (30,50) give `minX` 10, `maxX` 30, `minY` 20 and `maxY` 50.
  static const auto type = RecordType::declare<M>(
      "YQCourseTestSelectOfImageOptionModel",
      {
          {"question", &M::question},
          {"question_audio_url", "question_audio", &M::question_audio_url, Address{}},
          {"answer", &M::answer},
          {"answer_audio_url", "answer_audio", &M::answer_audio_url, Address{}},
          {"coordinate_path", &M::coordinate_path, PointsOfPairs{}},
          Field::local("maxY", &M::maxY),
          Field::local("maxX", &M::maxX),
          Field::local("minX", &M::minX),
          Field::local("minY", &M::minY),
      });
  return type;
}
