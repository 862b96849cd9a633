#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/Archiver.h"

namespace records {

class RecordType;

// A service record: a plain value object whose fields, mapping, archiving, equality, hash and
// description all come from its type's declaration (RecordType). Concrete records derive
// from RecordOf<Self> rather than from this class directly.
class Record : public platform::Archivable {
 public:
  virtual const RecordType& recordType() const = 0;

  // Field by field within one record type, unless the type declares its own identity.
  bool isEqual(const Record& other) const;
  std::size_t hash() const;
  // The record's type and every field, for the debug log; secret fields are masked.
  std::string description() const;
  // A new record of the same type with the same field values (nested records are shared).
  virtual std::shared_ptr<Record> copyRecord() const = 0;

  std::string archiveClassName() const override;
  nlohmann::json encodeFields() const override;
  void decodeFields(const nlohmann::json& fields) override;

  friend bool operator==(const Record& a, const Record& b) { return a.isEqual(b); }
};

}  // namespace records
