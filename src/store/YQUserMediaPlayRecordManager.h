#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/YQUserMediaPlayRecord.h"

class YQDBManager;

// The play position of each media file per child, in the table "YQUsermediaplayrecord" under
// the MD5 of the file's base name followed by the child's id. Files with the same base name
// (the definitions of one video, or one file on different hosts) share one position per child.
class YQUserMediaPlayRecordManager {
 public:
  static constexpr const char* kTable = "YQUsermediaplayrecord";

  static YQUserMediaPlayRecordManager& manager();
  // A manager over another database (tests); the application uses the shared one.
  explicit YQUserMediaPlayRecordManager(YQDBManager& db);

  // Saves the record as the position of its `user_id` and `resource_url`, replacing an earlier
  // one; a record without either is not saved.
  void addMediaRecord(const std::shared_ptr<YQUserMediaPlayRecord>& record);
  std::shared_ptr<YQUserMediaPlayRecord> recordWithUserId(const std::optional<std::string>& userId,
                                                          const std::optional<std::string>& url);
  // The stored position in seconds, 0 when there is none.
  double getSeekTimeWithUserId(const std::optional<std::string>& userId,
                               const std::optional<std::string>& url);
  void removeWithUserId(const std::optional<std::string>& userId,
                        const std::optional<std::string>& url);
  void setRecordIdWithMediaPlayRecord(YQUserMediaPlayRecord& record);
  // The MD5 of the address's base name: the text after its last "/" up to the first ".".
  static std::string getResourceIdWithResourceURL(const std::string& url);

 private:
  // Nothing when the user or the address is missing: no row is ever stored under such a key.
  static std::optional<std::string> keyFor(const std::optional<std::string>& userId,
                                           const std::optional<std::string>& url);

  YQDBManager& db_;
};
