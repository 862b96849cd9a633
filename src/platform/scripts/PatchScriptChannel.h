#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

// Messages between the program and its patch script worker: JSON objects, one a line, over one
// end of a socket pair. The channel owns the descriptor.
class PatchScriptChannel {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Status { Message, Closed, TimedOut, Woken };
  // A line longer than this ends the channel: neither side sends one.
  static constexpr std::size_t kMaximumLine = 16 * 1024 * 1024;

  explicit PatchScriptChannel(int fd);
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
  std::string received_;
};

}  // namespace platform
