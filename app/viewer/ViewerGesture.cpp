/*
 * Turns one gesture into one command line by its kind. Kinds made only of numbers come from a
 * table and share one loop; text, key and back have branches of their own. The first field that
 * fails ends the work with its reason in `error`, so a half-built line is never returned.
 */
#include "app/viewer/ViewerGesture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/driver/CommandNumbers.h"

namespace {

struct Shape {
  const char* kind;
  const char* command;
  // The order here is the order on the line: a drag with x 10, y 20, dx 0, dy -30 gives "drag-at
  // 10.0 20.0 0.0 -30.0".
  std::vector<const char*> numbers;  // the gesture's fields, in the command's order
};

// Gestures with a point (and a distance), each the driver command that does it.
const std::vector<Shape>& pointed() {
  static const std::vector<Shape> shapes = {
      {"click", "tap-at", {"x", "y"}},
      {"press", "press-at", {"x", "y"}},
      {"drag", "drag-at", {"x", "y", "dx", "dy"}},
      {"wheel", "scroll-at", {"x", "y", "dx", "dy"}},
      {"down", "touch-down", {"x", "y"}},
      {"move", "touch-move", {"x", "y"}},
      {"up", "touch-up", {"x", "y"}},
  };
  return shapes;
}

// A number past the screen's reach is no point the page could have sent.
std::optional<std::string> numberText(const nlohmann::json& gesture, const char* field) {
  auto it = gesture.find(field);
  if (it == gesture.end() || !it->is_number()) return std::nullopt;
  double value = it->get<double>();
  if (!platform::CommandNumbers::onScreen(value)) return std::nullopt;
  char text[32];
  // Fixed notation with one decimal keeps exponents off the line: 1e2 becomes "100.0", and 12.34
  // becomes "12.3".
  std::snprintf(text, sizeof text, "%.1f", value);
  return std::string(text);
}

}  // namespace

std::optional<std::string> ViewerGesture::commandFor(const nlohmann::json& gesture,
                                                     std::string& error) {
  // The checks run in this order because `gesture` is const: indexing it by a key it lacks is
  // undefined, so contains() must come before [].
  if (!gesture.is_object() || !gesture.contains("kind") || !gesture["kind"].is_string()) {
    error = "a gesture is an object with a kind";
    return std::nullopt;
  }
  const auto kind = gesture["kind"].get<std::string>();
  for (const auto& shape : pointed()) {
    if (kind != shape.kind) continue;
    std::string line = shape.command;
    for (const char* field : shape.numbers) {
      auto number = numberText(gesture, field);
      if (!number) {
        const auto farthest =
            std::to_string(static_cast<long>(platform::CommandNumbers::kFarthest));
        error = kind + " needs a number " + field + " from -" + farthest + " to " + farthest;
        return std::nullopt;
      }
      line += " " + *number;
    }
    return line;
  }
  if (kind == "text") {
    auto it = gesture.find("text");
    if (it == gesture.end() || !it->is_string()) {
      error = "text needs its text";
      return std::nullopt;
    }
    // The limit counts bytes, so a two-byte "é" uses two of the 1000. The forbidden set is built
    // with its length, 3, as its NUL would otherwise end the string and go unchecked.
    auto text = it->get<std::string>();
    // One command is one line: a line break in typed text would start another.
    if (text.empty() || text.size() > kMaxText ||
        text.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
      error = "text must be one line of 1 to 1000 bytes";
      return std::nullopt;
    }
    return "type " + text;
  }
  if (kind == "key") {
    auto it = gesture.find("key");
    // A missing key or one that is not a string becomes "", which matches neither name and ends in
    // the error below.
    auto key = it != gesture.end() && it->is_string() ? it->get<std::string>() : "";
    if (key == "Enter") return std::string("return");
    if (key == "Backspace") return std::string("backspace");
    error = "only Enter and Backspace are keys of their own (other keys arrive as text)";
    return std::nullopt;
  }
  if (kind == "back") return std::string("back");
  error = "unknown gesture \"" + kind + "\"";
  return std::nullopt;
}
