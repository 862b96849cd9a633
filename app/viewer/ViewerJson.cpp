#include "app/viewer/ViewerJson.h"

std::optional<nlohmann::json> ViewerJson::parse(std::string_view text, std::string& error) {
  using Event = nlohmann::json::parse_event_t;
  bool tooDeep = false;
  // The reader keeps its nesting on the heap; values past the limit are dropped as they start.
  auto value = nlohmann::json::parse(
      text.begin(), text.end(),
      [&tooDeep](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
          tooDeep = true;
        return !tooDeep;
      },
      false);
  if (tooDeep) {
    error = "a message nests at most " + std::to_string(kMaxDepth) + " levels deep";
    return std::nullopt;
  }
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
