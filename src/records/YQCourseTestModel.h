#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseTestDialogModel.h"
#include "records/YQCourseTestFollowReadModel.h"
#include "records/YQCourseTestSelectOfImageModel.h"
#include "records/YQCourseTestSelectOfImagesModel.h"

// One practice of a course section, with the sub-record of its type: 1 dialog read-aloud
// (`dialog`), 2 follow-read (`followRead`), 3 select-in-image (`selectOfImage`), 4
// select-of-images (`selectOfImages`).
class YQCourseTestModel : public records::RecordOf<YQCourseTestModel> {
 public:
  records::Text practice_id;
  records::Text practice_name;
  records::Number practice_type;
  records::Number score;  // the score the practice reported; not from the service
  records::RecordRef<YQCourseTestDialogModel> dialog;
  records::RecordList<YQCourseTestSelectOfImagesModel> selectOfImages;
  records::RecordRef<YQCourseTestSelectOfImageModel> selectOfImage;
  records::RecordRef<YQCourseTestFollowReadModel> followRead;

  static const records::RecordType& declaration();
};
