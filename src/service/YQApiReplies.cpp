/*
 * Reads single values out of an answer, checking its JSON type before looking up a key, so that
 * null or a list gives nothing or false.
 */
#include "service/YQApiReplies.h"

#include "platform/base/Log.h"

namespace YQApiReplies {

void logMappingError(const YQApiOperation& operation, const std::string& error) {
  platform::Log::error(std::string(operation.name) + " mapping error: " + error);
}

std::optional<std::string> code(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find("code");
  if (found == answer.end() || found->is_null()) return std::nullopt;
  return platform::Text::describe(*found);
}

bool textEquals(const nlohmann::json& object, const std::string& key, const std::string& value) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  // The type is tested before get, which throws on a mismatch: the number 1 does not equal the
  // text "1".
  return found != object.end() && found->is_string() && found->get<std::string>() == value;
}

}  // namespace YQApiReplies
