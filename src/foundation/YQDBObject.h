#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Archiver.h"

// One object of the key/object database: an archivable record, a list of records, or a plain
// value (dictionary, list, text, number). Rows hold its keyed archive.
class YQDBObject {
 public:
  enum class Kind { Record, RecordList, Value };

  YQDBObject(platform::ArchivablePtr record);
  template <class T>
  requires std::is_base_of_v<platform::Archivable, T> YQDBObject(std::shared_ptr<T> record)
      : YQDBObject(platform::ArchivablePtr(std::move(record))) {}
  YQDBObject(std::vector<platform::ArchivablePtr> records);
  template <class T>
  requires std::is_base_of_v<platform::Archivable, T> YQDBObject(
      const std::vector<std::shared_ptr<T>>& records)
      : YQDBObject(std::vector<platform::ArchivablePtr>(records.begin(), records.end())) {}
  YQDBObject(nlohmann::json value);

  // The archive's bytes, and the object back from them: nothing when the bytes are no archive
  // or hold a record of a class this program does not know.
  std::string archivedData() const;
  static std::optional<YQDBObject> unarchive(const std::string& bytes);

  Kind kind() const { return kind_; }
  // The record, when the object is one of type T.
  template <class T>
  std::shared_ptr<T> record() const {
    return std::dynamic_pointer_cast<T>(record_);
  }
  // The records of type T, in order, when the object is a list of records.
  template <class T>
  std::vector<std::shared_ptr<T>> records() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& item : records_) {
      if (auto typed = std::dynamic_pointer_cast<T>(item)) out.push_back(std::move(typed));
    }
    return out;
  }
  // The plain value (null for records and record lists).
  const nlohmann::json& value() const { return value_; }

 private:
  Kind kind_;
  platform::ArchivablePtr record_;
  std::vector<platform::ArchivablePtr> records_;
  nlohmann::json value_;
};
