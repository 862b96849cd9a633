#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Archiver.h"
#include "records/Record.h"
#include "records/RecordType.h"

namespace records {

// The base of every concrete record type `Self`, which only declares its fields as members
// and its table in `static const RecordType& declaration()`. `Base` is the record type it
// extends, if any.
template <class Self, class Base = Record>
class RecordOf : public Base {
 public:
  RecordOf() {
    // Makes sure the type is known to the archiver before anything restores one.
    (void)&registered_;
  }

  const RecordType& recordType() const override { return Self::declaration(); }

  std::shared_ptr<Record> copyRecord() const override { return copy(); }
  std::shared_ptr<Self> copy() const {
    return std::make_shared<Self>(static_cast<const Self&>(*this));
  }

  // One record from a JSON object, or nothing (and `error`).
  static std::shared_ptr<Self> fromJSON(const nlohmann::json& object,
                                        std::string* error = nullptr) {
    return std::static_pointer_cast<Self>(Self::declaration().map(object, error));
  }
  // Records from a JSON array, all or nothing.
  static std::optional<std::vector<std::shared_ptr<Self>>> listFromJSON(
      const nlohmann::json& array, std::string* error = nullptr) {
    return Self::declaration().template mapListAs<Self>(array, error);
  }

  std::string archivedData() const { return platform::Archiver::archivedData(copyRecord()); }
  static std::string archivedData(const std::vector<std::shared_ptr<Self>>& list) {
    return platform::Archiver::archivedData(
        std::vector<platform::ArchivablePtr>(list.begin(), list.end()));
  }
  // The record an archive holds, or nothing when the bytes are damaged or of another type.
  static std::shared_ptr<Self> fromArchive(const std::string& bytes) {
    Self::declaration();
    return platform::Archiver::unarchiveObject<Self>(bytes);
  }
  static std::vector<std::shared_ptr<Self>> listFromArchive(const std::string& bytes) {
    Self::declaration();
    return platform::Archiver::unarchiveList<Self>(bytes);
  }

 private:
  static inline const bool registered_ = (Self::declaration(), true);
};

}  // namespace records
