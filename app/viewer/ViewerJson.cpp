/*
 * Bad input is reported through `error` and an empty result, not an exception, and answers are
 * written through the same dump() as other values.
 */
#include "app/viewer/ViewerJson.h"

#include "platform/base/JsonText.h"

std::optional<nlohmann::json> ViewerJson::parse(std::string_view text, std::string& error) {
  // Counted on the text before it is read, so nothing deeper is ever built.
  if (platform::JsonText::nestsDeeperThan(text, kMaxDepth)) {
    error = "a message nests at most " + std::to_string(kMaxDepth) + " levels deep";
    return std::nullopt;
  }
  // The last argument turns exceptions off, so malformed text yields a discarded value; a plain
  // "null" is valid and passes.
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) {
    error = "a message is JSON";
    return std::nullopt;
  }
  return value;
}

std::string ViewerJson::dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ViewerJson::answer(bool ok, const std::string& text) {
  return dump({{"ok", ok}, {"answer", text}});
}
