#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Archiver.h"
#include "records/Field.h"
#include "records/Record.h"

namespace records {

// The declaration of one record type: its name, its fields in order (a base type's first) and,
// for the few types that have one, the fields that make up its identity. Everything a record
// does comes from here: mapping from JSON, archiving, equality, hash and description.
class RecordType {
 public:
  using Factory = std::function<std::shared_ptr<Record>()>;

  // Declares T (registered for restoring from archives).
  template <class T>
  static RecordType declare(std::string name, std::vector<Field> fields) {
    return RecordType(std::move(name), nullptr, std::move(fields), make<T>());
  }
  // Declares T as extending `base`: the base's fields come first; a field of the same name
  // replaces the base's entry (another key path or conversion for an inherited field).
  template <class T>
  static RecordType declare(std::string name, const RecordType& base, std::vector<Field> fields) {
    return RecordType(std::move(name), &base, std::move(fields), make<T>());
  }

  // Two records of this type (or of a type derived from it) are equal when each named field
  // holds a value on both sides and the values are equal; the hash covers those fields only.
  RecordType identifiedBy(const std::vector<std::string>& fieldNames) &&;

  const std::string& name() const { return name_; }
  const std::vector<Field>& fields() const { return fields_; }
  const RecordType* base() const { return base_; }
  // True when this is `other` or a type derived from it.
  bool isKindOf(const RecordType& other) const;

  std::shared_ptr<Record> makeEmpty() const { return factory_(); }
  // Maps a JSON object; gives nothing (and `error`) when any field fails.
  std::shared_ptr<Record> map(const nlohmann::json& object, std::string* error) const;
  // Maps every element of a JSON array; the first failing element fails the whole list.
  std::optional<std::vector<std::shared_ptr<Record>>> mapList(const nlohmann::json& array,
                                                              std::string* error) const {
    return mapListAs<Record>(array, error);
  }
  // The same, straight into a list of T (this type or one derived from it).
  template <class T>
  std::optional<std::vector<std::shared_ptr<T>>> mapListAs(const nlohmann::json& array,
                                                           std::string* error) const {
    if (!array.is_array()) {
      if (error) *error = name_ + " list: expected a JSON array, got " + array.type_name();
      return std::nullopt;
    }
    std::vector<std::shared_ptr<T>> records;
    records.reserve(array.size());
    std::size_t index = 0;
    for (const auto& element : array) {
      std::string why;
      auto record = map(element, &why);
      if (!record) {
        if (error) *error = "element " + std::to_string(index) + ": " + why;
        return std::nullopt;
      }
      records.push_back(std::static_pointer_cast<T>(std::move(record)));
      ++index;
    }
    return records;
  }

  bool equal(const Record& a, const Record& b) const;
  std::size_t hash(const Record& record) const;
  nlohmann::json archived(const Record& record) const;
  void restore(Record& record, const nlohmann::json& fields) const;
  std::string describe(const Record& record) const;

 private:
  template <class T>
  static Factory make() {
    return [] { return std::make_shared<T>(); };
  }
  RecordType(std::string name, const RecordType* base, std::vector<Field> fields, Factory factory);

  std::string name_;
  const RecordType* base_;
  std::vector<Field> fields_;
  Factory factory_;
  // Own identity: indexes into fields_ (a derived type keeps its base's).
  std::vector<std::size_t> identity_;
  // The mapped fields (indexes into fields_) in the order of their first key, so that mapping
  // walks an object's keys once beside them instead of looking each field up.
  std::vector<std::size_t> byFirstKey_;
  void sortByFirstKey();
};

}  // namespace records
