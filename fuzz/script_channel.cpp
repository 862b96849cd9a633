// The patch script worker's output as the program reads it: raw bytes on the channel, each
// message then taken apart as the engine takes it (its value copied and written out again).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/scripts/PatchScriptChannel.h"
#include "platform/services/PatchScriptEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  // The worker's side writes everything and ends, as a worker that exits does.
  std::thread worker([&] {
    std::size_t sent = 0;
    while (sent < size) {
      const ssize_t n = ::send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  {
    platform::PatchScriptChannel channel(ends[0], platform::PatchScriptEngine::kMaximumMessage);
    nlohmann::json message;
    while (channel.receive(message) == platform::PatchScriptChannel::Status::Message) {
      const auto value = message.value("value", nlohmann::json());
      (void)value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      (void)message.contains("log");
    }
  }
  // The channel closed its end: a writer still at it stops.
  worker.join();
  return 0;
}
