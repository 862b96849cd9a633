/*
 * Converts an object to archive bytes and back. The kind set at construction picks which of the
 * three members is written. Reading looks for no stored kind: it infers one from the shape of the
 * unarchived JSON.
 */
#include "foundation/YQDBObject.h"

using nlohmann::json;
using platform::ArchivablePtr;
using platform::Archiver;

namespace {
bool isTaggedRecord(const json& value) { return value.is_object() && value.contains("$class"); }
}  // namespace

YQDBObject::YQDBObject(ArchivablePtr record) : kind_(Kind::Record), record_(std::move(record)) {}

YQDBObject::YQDBObject(std::vector<ArchivablePtr> records)
    : kind_(Kind::RecordList), records_(std::move(records)) {}

YQDBObject::YQDBObject(json value) : kind_(Kind::Value), value_(std::move(value)) {}

std::string YQDBObject::archivedData() const {
  switch (kind_) {
    case Kind::Record:
      return Archiver::archivedData(record_);
    case Kind::RecordList:
      return Archiver::archivedData(records_);
    case Kind::Value:
      break;
  }
  return Archiver::archivedData(value_);
}

std::optional<YQDBObject> YQDBObject::unarchive(const std::string& bytes) {
  auto root = Archiver::unarchive(bytes);
  if (!root) return std::nullopt;
  if (isTaggedRecord(*root)) {
    auto record = Archiver::decodeRecord(*root);
    if (!record) return std::nullopt;
    return YQDBObject(std::move(record));
  }
  // The first element alone decides: a tagged one makes the array a record list, while an empty
  // array has none and comes back as a plain value.
  if (root->is_array() && !root->empty() && isTaggedRecord(root->front())) {
    std::vector<ArchivablePtr> records;
    for (const auto& item : *root) {
      auto record = Archiver::decodeRecord(item);
      // One element that does not decode fails the whole list, so a caller never receives a
      // shortened one.
      if (!record) return std::nullopt;
      records.push_back(std::move(record));
    }
    return YQDBObject(std::move(records));
  }
  return YQDBObject(std::move(*root));
}
