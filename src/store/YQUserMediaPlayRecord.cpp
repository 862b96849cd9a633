/*
 * Tells the record framework which members of a play position are stored and under which field
 * names.
 */
#include "store/YQUserMediaPlayRecord.h"

using namespace records;

const RecordType& YQUserMediaPlayRecord::declaration() {
  // Built on the first call and kept for the later ones. A member added to the class is not listed
  // until it gets a line here.
  static const auto type = RecordType::declare<YQUserMediaPlayRecord>(
      "YQUserMediaPlayRecord",
      {
          Field::local("user_id", &YQUserMediaPlayRecord::user_id),
          Field::local("resource_type", &YQUserMediaPlayRecord::resource_type),
          Field::local("resource_id", &YQUserMediaPlayRecord::resource_id),
          Field::local("resource_url", &YQUserMediaPlayRecord::resource_url),
          Field::local("vid", &YQUserMediaPlayRecord::vid),
          Field::local("resource_path", &YQUserMediaPlayRecord::resource_path),
          Field::local("seekTime", &YQUserMediaPlayRecord::seekTime),
      });
  return type;
}
