/*
 * Keeps one play position per child and media file in a database table. Saving, reading and
 * removing all meet on the same key, the hash of the file's base name followed by the child's id,
 * so a position saved from one address is found again from another with the same base name.
 * Callers without a user or an address get no key, and the database is then left alone.
 */
#include "store/YQUserMediaPlayRecordManager.h"

#include "foundation/YQDBManager.h"
#include "foundation/YQTool.h"
#include "platform/base/URLPath.h"

YQUserMediaPlayRecordManager& YQUserMediaPlayRecordManager::manager() {
  // Allocated once and not deleted, so no destructor runs for it at program exit.
  static auto* shared = new YQUserMediaPlayRecordManager(YQDBManager::manager());
  return *shared;
}

YQUserMediaPlayRecordManager::YQUserMediaPlayRecordManager(YQDBManager& db) : db_(db) {}

std::string YQUserMediaPlayRecordManager::getResourceIdWithResourceURL(const std::string& url) {
  return *YQTool::md5(platform::URLPath::baseName(url));
}

void YQUserMediaPlayRecordManager::setRecordIdWithMediaPlayRecord(YQUserMediaPlayRecord& record) {
  if (!record.resource_url) return;
  record.resource_id = getResourceIdWithResourceURL(*record.resource_url);
}

std::optional<std::string> YQUserMediaPlayRecordManager::keyFor(
    const std::optional<std::string>& userId, const std::optional<std::string>& url) {
  if (!userId || !url) return std::nullopt;
  // The order, hash first and then user id, must match the key built in addMediaRecord(), or saved
  // rows are not found.
  return getResourceIdWithResourceURL(*url) + *userId;
}

void YQUserMediaPlayRecordManager::addMediaRecord(
    const std::shared_ptr<YQUserMediaPlayRecord>& record) {
  if (!record || !record->resource_url || !record->user_id) return;
  // Fills the caller's own record, and must come before the key, which dereferences `resource_id`.
  setRecordIdWithMediaPlayRecord(*record);
  const std::string key = *record->resource_id + *record->user_id;
  // A key holds at most one position (a row that no longer reads goes too).
  db_.deleteObjectForKey(key, kTable);
  db_.insertObject(record, key, kTable);
}

std::shared_ptr<YQUserMediaPlayRecord> YQUserMediaPlayRecordManager::recordWithUserId(
    const std::optional<std::string>& userId, const std::optional<std::string>& url) {
  auto key = keyFor(userId, url);
  if (!key) return nullptr;
  for (const auto& row : db_.objectForKey(*key, kTable).valueOrEvenIfUnknown({})) {
    // Rows that do not read as a play record are passed over; the first readable one wins.
    if (auto record = row.record<YQUserMediaPlayRecord>()) return record;
  }
  return nullptr;
}

double YQUserMediaPlayRecordManager::getSeekTimeWithUserId(const std::optional<std::string>& userId,
                                                           const std::optional<std::string>& url) {
  auto record = recordWithUserId(userId, url);
  return record ? record->seekTime.value_or(0) : 0;
}

void YQUserMediaPlayRecordManager::removeWithUserId(const std::optional<std::string>& userId,
                                                    const std::optional<std::string>& url) {
  if (auto key = keyFor(userId, url)) db_.deleteObjectForKey(*key, kTable);
}
