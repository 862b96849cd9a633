#include "platform/scripts/PatchScriptChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

PatchScriptChannel::PatchScriptChannel(int fd) : fd_(fd) {}

PatchScriptChannel::~PatchScriptChannel() {
  if (fd_ >= 0) ::close(fd_);
}

PatchScriptChannel::Status PatchScriptChannel::wait(short events,
                                                    std::optional<Clock::time_point> deadline,
                                                    int wake) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Status::TimedOut;
      timeout = static_cast<int>(std::min<long long>(left, 60'000));
    }
    pollfd fds[2] = {{fd_, events, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(fds, wake >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) return Status::Closed;
    if (ready <= 0) continue;
    if (wake >= 0 && (fds[1].revents & POLLIN)) return Status::Woken;
    if (fds[0].revents) return Status::Message;
  }
}

bool PatchScriptChannel::send(const nlohmann::json& message,
                              std::optional<Clock::time_point> deadline) {
  // Texts from a script need not be valid UTF-8 (a lone surrogate): those bytes are replaced.
  const std::string line =
      message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (line.size() > kMaximumLine) return false;
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n =
        ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait(POLLOUT, deadline, -1) != Status::Message) return false;
      continue;
    }
    return false;
  }
  return true;
}

PatchScriptChannel::Status PatchScriptChannel::receive(nlohmann::json& message,
                                                       std::optional<Clock::time_point> deadline,
                                                       int wake) {
  for (;;) {
    const auto end = received_.find('\n');
    if (end != std::string::npos) {
      message = nlohmann::json::parse(received_.begin(), received_.begin() + end, nullptr, false);
      received_.erase(0, end + 1);
      return message.is_object() ? Status::Message : Status::Closed;
    }
    if (received_.size() > kMaximumLine) return Status::Closed;
    const Status ready = wait(POLLIN, deadline, wake);
    if (ready != Status::Message) return ready;
    char buffer[64 * 1024];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return Status::Closed;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Status::Closed;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace platform
