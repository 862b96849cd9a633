#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQChannelModel.h"
#include "records/YQOfferCourseModel.h"

// The courses a child has now: the child's channel with its sub-channels, the current course,
// the coming course and the courses already past.
class YQCourseModel : public records::RecordOf<YQCourseModel> {
 public:
  records::Text channel_id;
  records::Text channel_name;
  records::RecordList<YQChannelModel> subChannels;
  records::RecordRef<YQOfferCourseModel> current_course;
  records::RecordList<YQOfferCourseModel> pre_courses;
  records::RecordRef<YQOfferCourseModel> next_course;

  static const records::RecordType& declaration();
};
