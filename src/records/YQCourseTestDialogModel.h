#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseTestDialogOptionModel.h"

// The dialog of a read-aloud practice: its video and the lines to read.
class YQCourseTestDialogModel : public records::RecordOf<YQCourseTestDialogModel> {
 public:
  records::Text dialogue_id;
  records::Text vid;
  records::Text cover;
  records::Text video_url_f30;  // an address with scheme and host, or none
  records::RecordList<YQCourseTestDialogOptionModel> options;

  static const records::RecordType& declaration();
};
