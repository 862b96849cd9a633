#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// Where playing of one media file last stopped, for one child.
class YQUserMediaPlayRecord : public records::RecordOf<YQUserMediaPlayRecord> {
 public:
  records::Text user_id;  // the child's id
  records::Text resource_type;
  records::Text resource_id;  // MD5 of the media file's base name
  records::Text resource_url;
  records::Text vid;
  records::Text resource_path;
  records::Number seekTime;  // seconds

  static const records::RecordType& declaration();
};
