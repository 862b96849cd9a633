#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseTestFollowReadOptionModel.h"

// The sentences of a follow-read practice. Not mapped itself: the practice record makes it
// from its "repeat" list.
class YQCourseTestFollowReadModel : public records::RecordOf<YQCourseTestFollowReadModel> {
 public:
  records::RecordList<YQCourseTestFollowReadOptionModel> options;

  static const records::RecordType& declaration();
};
