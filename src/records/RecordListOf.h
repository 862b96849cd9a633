#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "records/RecordValues.h"

namespace records {

// The record-list conversion: an array becomes a list of T records, all or nothing. It never
// fails the enclosing record: a value that is not an array, or an element that fails, leaves
// the field empty, the latter with a debug-log line unless `logsFailures` is off.
// With `keepsGoodElements` an element that fails is dropped alone, with an info-log line.
template <class T>
struct RecordListOf {
  using Value = RecordList<T>;
  bool logsFailures = true;
  bool keepsGoodElements = false;

  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string&) const {
    if (!value || !value->is_array()) return true;
    if (keepsGoodElements) {
      Value kept;
      for (const auto& element : *value) {
        std::string error;
        if (auto record = T::fromJSON(element, &error)) {
          kept.push_back(std::move(record));
        } else {
          platform::Log::info("dropped one " + T::declaration().name() + ": " + error);
        }
      }
      out = std::move(kept);
      return true;
    }
    std::string error;
    auto list = T::listFromJSON(*value, &error);
    if (list) {
      out = std::move(*list);
    } else if (logsFailures) {
      platform::Log::debug("record list of " + T::declaration().name() + ": " + error);
    }
    return true;
  }
};

}  // namespace records
