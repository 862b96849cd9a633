#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// JSON as the viewer reads it from clients and writes it to them. What a client sends is read
// with a depth limit before anything walks it (reading, copying, writing and freeing a value go
// as deep as it nests, on the thread's stack), and what the viewer writes never fails: bytes
// that are not UTF-8 (a command line quoted back, a name from a file) are written as U+FFFD.
class ViewerJson {
 public:
  // The deepest a message nests (the page's deepest is two: a gesture inside its message).
  static constexpr int kMaxDepth = 4;

  // `text` as JSON; nothing, with the reason in `error`, when it is not JSON or nests deeper
  // than kMaxDepth (nothing deeper is ever built).
  static std::optional<nlohmann::json> parse(std::string_view text, std::string& error);
  // `value` as compact text.
  static std::string dump(const nlohmann::json& value);
  // A command's answer as the server sends it: {"ok": …, "answer": "…"}.
  static std::string answer(bool ok, const std::string& text);
};
