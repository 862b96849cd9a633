#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseTestSelectOfImageOptionModel.h"

// The picture of a select-in-image practice with the spots to find in it.
class YQCourseTestSelectOfImageModel : public records::RecordOf<YQCourseTestSelectOfImageModel> {
 public:
  records::Text isc_id;
  records::Text image_url;
  records::Text right_audio_url;
  records::Text wrong_audio_url;
  records::RecordList<YQCourseTestSelectOfImageOptionModel> options;

  static const records::RecordType& declaration();
};
