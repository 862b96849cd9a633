#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "records/RecordValues.h"

namespace records {

// One nested record of type T from a JSON object; any other value (nothing included) gives no
// record. A nested object that does not map gives no record either, with a debug-log line; it
// never fails the enclosing record.
template <class T>
struct RecordFromObject {
  using Value = RecordRef<T>;

  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string&) const {
    if (!value || !value->is_object()) return true;
    std::string error;
    if (auto record = T::fromJSON(*value, &error)) {
      out = std::move(record);
    } else {
      platform::Log::debug("record of " + T::declaration().name() + ": " + error);
    }
    return true;
  }
};

// The first element of a JSON list as one record of type T; an empty list, anything but a list
// or a first element that does not map gives no record. Errors are not reported.
template <class T>
struct FirstRecordOf {
  using Value = RecordRef<T>;

  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string&) const {
    if (!value || !value->is_array() || value->empty()) return true;
    if (auto record = T::fromJSON(value->front())) out = std::move(record);
    return true;
  }
};

}  // namespace records
