/*
 * Builds the field table of a record type and runs every record operation by looping over it. The
 * constructor merges the base's fields with the type's own and sorts the mapped ones by first key;
 * map relies on that order to match fields against a JSON object in one pass. Equality and hash
 * use the identity fields if there are any, otherwise all fields that are not secret. Types are
 * told apart by address, so a type's declaration has to hand out the same object each time.
 */
#include "records/RecordType.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include "platform/base/Log.h"

namespace records {

using nlohmann::json;

namespace {
constexpr const char* kVersionKey = "$version";
constexpr int kFormatVersion = 0;

std::shared_ptr<Record> fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return nullptr;
}
}  // namespace

RecordType::RecordType(std::string name, const RecordType* base, std::vector<Field> fields,
                       Factory factory)
    : name_(std::move(name)), base_(base), factory_(std::move(factory)) {
  if (base_) {
    // A replaced field keeps its place and new ones go to the end, so the identity indexes copied
    // from the base stay valid. A base with id, name extended by name, age gives id, name, age.
    fields_ = base_->fields_;
    identity_ = base_->identity_;
  }
  for (auto& field : fields) {
    bool replaced = false;
    for (auto& existing : fields_) {
      if (existing.name() == field.name()) {
        // Copied, not moved, because the loop goes on comparing field.name().
        existing = field;
        replaced = true;
      }
    }
    if (!replaced) fields_.push_back(std::move(field));
  }
  sortByFirstKey();
  platform::Archiver::registerClass(name_, factory_);
}

void RecordType::sortByFirstKey() {
  byFirstKey_.clear();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].isMapped()) byFirstKey_.push_back(i);
  }
  // This must be the order in which the JSON object keeps its keys, or the walk in map would step
  // past matches.
  std::stable_sort(byFirstKey_.begin(), byFirstKey_.end(), [this](std::size_t a, std::size_t b) {
    return fields_[a].keyPath().front() < fields_[b].keyPath().front();
  });
}

RecordType RecordType::identifiedBy(const std::vector<std::string>& fieldNames) && {
  // Replaces an inherited identity instead of adding to it.
  identity_.clear();
  for (const auto& wanted : fieldNames) {
    std::size_t index = 0;
    while (index < fields_.size() && fields_[index].name() != wanted) ++index;
    if (index == fields_.size()) {
      throw std::logic_error(name_ + " has no field " + wanted + " for its identity");
    }
    identity_.push_back(index);
  }
  return std::move(*this);
}

bool RecordType::isKindOf(const RecordType& other) const {
  for (const RecordType* type = this; type; type = type->base_) {
    if (type == &other) return true;
  }
  return false;
}

std::shared_ptr<Record> RecordType::map(const json& object, std::string* error) const {
  if (!object.is_object()) {
    return fail(error, name_ + ": expected a JSON object, got " + object.type_name());
  }
  // What each field's first key holds in the object (null when absent), found in one walk of
  // the object's keys (kept in order) beside the fields in the order of their first keys.
  constexpr std::size_t kUsualFieldCount = 64;
  std::array<const json*, kUsualFieldCount> usual{};
  std::vector<const json*> many;
  const json** found = usual.data();
  // Slots are indexed by position in fields_, so the total field count decides, unmapped fields
  // included.
  if (fields_.size() > kUsualFieldCount) {
    many.assign(fields_.size(), nullptr);
    found = many.data();
  }
  const auto& entries = object.get_ref<const json::object_t&>();
  auto entry = entries.begin();
  for (std::size_t index : byFirstKey_) {
    const std::string& key = fields_[index].keyPath().front();
    // Skips object keys smaller than the field's key. With object keys b, c and field keys a, c: a
    // stops at b without a match, then c steps over b and matches.
    int order = -1;
    while (entry != entries.end() && (order = entry->first.compare(key)) < 0) ++entry;
    if (entry == entries.end()) break;
    // The entry is not advanced on a match, so further fields with the same first key find it too.
    if (order == 0) found[index] = &entry->second;
  }

  auto record = factory_();
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    const Field& field = fields_[index];
    // An unmapped field or an absent key leaves what the factory set; an explicit null goes on to
    // assign as nullptr.
    if (!found[index]) continue;
    const json* current = found[index];
    bool absent = false;
    const auto& keyPath = field.keyPath();
    for (auto key = keyPath.begin() + 1; key != keyPath.end(); ++key) {
      // Tested before is_object, so a null partway counts as a null value, not an error. For the
      // path a, b: {"a": null} assigns null, {"a": {}} skips the field and {"a": 5} fails the
      // record.
      if (current->is_null()) break;
      if (!current->is_object()) {
        return fail(error, name_ + "." + field.name() + ": key path passes through a " +
                               current->type_name());
      }
      auto it = current->find(*key);
      if (it == current->end()) {
        absent = true;
        break;
      }
      current = &*it;
    }
    if (absent) continue;
    std::string why;
    if (!field.assign(*record, current->is_null() ? nullptr : current, why)) {
      return fail(error, name_ + "." + field.name() + ": " + why);
    }
  }
  return record;
}

bool RecordType::equal(const Record& a, const Record& b) const {
  // A record equals itself even when an identity field is empty, which the check below would
  // refuse.
  if (&a == &b) return true;
  if (!identity_.empty()) {
    // Own identity: the other side is of the type that declared it, or derived from that.
    const RecordType* owner = this;
    // Climbs while the base has the same identity, so a record of a derived type can equal one of
    // the base type.
    while (owner->base_ && !owner->base_->identity_.empty() &&
           owner->base_->identity_ == identity_) {
      owner = owner->base_;
    }
    if (!b.recordType().isKindOf(*owner)) return false;
    for (auto index : identity_) {
      const Field& field = fields_[index];
      if (!field.hasValue(a) || !field.hasValue(b) || !field.equal(a, b)) return false;
    }
    return true;
  }
  if (&b.recordType() != this) return false;
  for (const auto& field : fields_) {
    // Secret fields are left out here and in hash alike, so equal records get equal hashes.
    if (!field.isSecret() && !field.equal(a, b)) return false;
  }
  return true;
}

std::size_t RecordType::hash(const Record& record) const {
  std::size_t h = 0;
  if (!identity_.empty()) {
    for (auto index : identity_) h ^= fields_[index].hash(record);
    return h;
  }
  for (const auto& field : fields_) {
    if (!field.isSecret()) h ^= field.hash(record);
  }
  return h;
}

json RecordType::archived(const Record& record) const {
  json out = json::object();
  for (const auto& field : fields_) {
    // Empty fields are left out, and restore then leaves them untouched.
    if (!field.isSecret() && field.hasValue(record)) out[field.name()] = field.archived(record);
  }
  out[kVersionKey] = kFormatVersion;
  return out;
}

void RecordType::restore(Record& record, const json& fields) const {
  for (const auto& field : fields_) {
    if (field.isSecret()) continue;
    // For anything but a JSON object find gives end, so nothing is restored.
    auto it = fields.find(field.name());
    if (it != fields.end()) field.restore(record, *it);
  }
}

std::string RecordType::describe(const Record& record) const {
  std::string out = "<" + name_ + "> {";
  for (const auto& field : fields_) {
    out += "\n    " + field.name() + " = ";
    // Only a secret that holds a value is masked; an empty one is described as usual, so the log
    // shows that it is unset.
    out += field.isSecret() && field.hasValue(record) ? platform::Log::kMaskedValue
                                                      : field.describe(record);
    out += ";";
  }
  return out + "\n}";
}

}  // namespace records
