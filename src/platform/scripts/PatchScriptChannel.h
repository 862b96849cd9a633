#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/scripts/PatchScriptContext.h"

namespace platform {

// Messages between the program and its patch script worker: JSON objects, one a line, over one
// end of a socket pair. The channel owns the descriptor. What arrives is read as outside input:
// a line is measured (its length, its nesting) before it is parsed.
class PatchScriptChannel {
 public:
  using Clock = std::chrono::steady_clock;
  // Unreadable: a line past the reader's limits, or not a JSON object.
  enum class Status { Message, Closed, TimedOut, Woken, Unreadable };
  // The longest line either side sends (a script on its way to the worker).
  static constexpr std::size_t kMaximumLine = 16 * 1024 * 1024;
  // The deepest nesting of a message: a script's value (its top and kMaximumValueDepth levels
  // below it) inside the message's object.
  static constexpr int kMaximumDepth = PatchScriptContext::kMaximumValueDepth + 2;

  // `maximumLine`: the longest line this end reads.
  explicit PatchScriptChannel(int fd, std::size_t maximumLine = kMaximumLine);
  ~PatchScriptChannel();
  PatchScriptChannel(const PatchScriptChannel&) = delete;
  PatchScriptChannel& operator=(const PatchScriptChannel&) = delete;

  // False when the peer has gone, or the deadline passed first.
  bool send(const nlohmann::json& message, std::optional<Clock::time_point> deadline = {});
  // The next message. Without a deadline it waits as long as it takes; `wake`, when given, is a
  // descriptor whose becoming readable ends the wait.
  Status receive(nlohmann::json& message, std::optional<Clock::time_point> deadline = {},
                 int wake = -1);

 private:
  // Waits until the channel is ready for `events`: Message when it is.
  Status wait(short events, std::optional<Clock::time_point> deadline, int wake);

  int fd_;
  std::size_t maximumLine_;
  std::string received_;
};

}  // namespace platform
