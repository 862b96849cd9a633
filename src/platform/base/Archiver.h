#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A record that can be archived: it names its class and turns its fields into JSON and back.
class Archivable {
 public:
  virtual ~Archivable() = default;
  virtual std::string archiveClassName() const = 0;
  virtual nlohmann::json encodeFields() const = 0;
  virtual void decodeFields(const nlohmann::json& fields) = 0;
  // Asked after decodeFields: fields that cannot make a sound record (a stored file name that
  // leads out of its folder) make the archive give nothing, as damaged bytes do.
  virtual bool isDamaged() const { return false; }
};

using ArchivablePtr = std::shared_ptr<Archivable>;

// Keyed archiving: records, lists and dictionaries of records, texts and numbers become bytes
// and back. The inner form is JSON in which a record is {"$class": name, "$fields": {...}}.
// Damaged or foreign bytes, or a class that is not registered, give nothing and a log line.
class Archiver {
 public:
  using Factory = std::function<ArchivablePtr()>;

  static void registerClass(const std::string& className, Factory factory);
  template <class T>
  static void registerClass() {
    registerClass(T().archiveClassName(), [] { return std::make_shared<T>(); });
  }

  // Values: a record becomes its tagged form; lists and dictionaries are walked.
  static nlohmann::json encode(const ArchivablePtr& record);
  static nlohmann::json encode(const std::vector<ArchivablePtr>& records);
  static ArchivablePtr decodeRecord(const nlohmann::json& value);

  static std::string archivedData(const nlohmann::json& root);
  static std::string archivedData(const ArchivablePtr& record);
  static std::string archivedData(const std::vector<ArchivablePtr>& records);

  // The inner form of archived bytes, or nothing when they are not an archive.
  static std::optional<nlohmann::json> unarchive(const std::string& bytes);
  static ArchivablePtr unarchiveRecord(const std::string& bytes);
  static std::optional<std::vector<ArchivablePtr>> unarchiveRecordList(const std::string& bytes);

  template <class T>
  static std::shared_ptr<T> unarchiveObject(const std::string& bytes) {
    return std::dynamic_pointer_cast<T>(unarchiveRecord(bytes));
  }
  template <class T>
  static std::vector<std::shared_ptr<T>> unarchiveList(const std::string& bytes) {
    std::vector<std::shared_ptr<T>> out;
    if (auto list = unarchiveRecordList(bytes)) {
      for (auto& item : *list) {
        if (auto typed = std::dynamic_pointer_cast<T>(item)) out.push_back(typed);
      }
    }
    return out;
  }
};

}  // namespace platform
