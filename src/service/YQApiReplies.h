#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "service/YQApiOperation.h"

// Decoding steps that the API classes share: records and lists through the mapper (a mapping
// error is logged with the operation's name and gives nothing), the service's error code and
// the "%@" texts of answer keys.
namespace YQApiReplies {

void logMappingError(const YQApiOperation& operation, const std::string& error);

// One record mapped from `object` (which must be a dictionary), or nothing.
template <class T>
std::shared_ptr<T> record(const YQApiOperation& operation, const nlohmann::json& object) {
  std::string error;
  auto mapped = T::fromJSON(object, &error);
  if (!mapped) logMappingError(operation, error);
  return mapped;
}

// One record mapped from `object[key]`, or nothing when `object` is no dictionary or lacks it.
template <class T>
std::shared_ptr<T> recordAt(const YQApiOperation& operation, const nlohmann::json& object,
                            const std::string& key) {
  static const nlohmann::json missing;
  const bool has = object.is_object() && object.contains(key);
  return record<T>(operation, has ? object.at(key) : missing);
}

template <class T>
using List = std::vector<std::shared_ptr<T>>;

// The records of a JSON list, all or nothing: nothing when `array` is no list or one fails.
template <class T>
std::optional<List<T>> list(const YQApiOperation& operation, const nlohmann::json& array) {
  std::string error;
  auto mapped = T::listFromJSON(array, &error);
  if (!mapped) logMappingError(operation, error.empty() ? "not a list" : error);
  return mapped;
}

// The records of `object[key]` (usually "items"): nothing when `object` is no dictionary, the
// key is missing or not a list, or one record fails.
template <class T>
std::optional<List<T>> listAt(const YQApiOperation& operation, const nlohmann::json& object,
                              const std::string& key = "items") {
  static const nlohmann::json missing;
  const bool has = object.is_object() && object.contains(key);
  return list<T>(operation, has ? object.at(key) : missing);
}

// The service's error code ("code") of an answer that is a dictionary, else nothing.
std::optional<std::string> code(const nlohmann::json& answer);

// The "%@" text of `object[key]`: "(null)" when it is missing, as the platform writes nothing.
inline std::string text(const nlohmann::json& object, const std::string& key) {
  return platform::Text::describe(object, key);
}

// True when `object` is a dictionary whose `key` holds exactly the text `value`.
bool textEquals(const nlohmann::json& object, const std::string& key, const std::string& value);

}  // namespace YQApiReplies
