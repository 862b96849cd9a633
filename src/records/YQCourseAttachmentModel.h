#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// An attachment of a course: a web page with a cover.
class YQCourseAttachmentModel : public records::RecordOf<YQCourseAttachmentModel> {
 public:
  records::Text attachment_id;
  records::Text type;
  records::Text name;
  records::Text url;    // an absolute address
  records::Text cover;  // an absolute address

  static const records::RecordType& declaration();
};
