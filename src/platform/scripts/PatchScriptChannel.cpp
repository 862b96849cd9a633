/*
 * Exchanges JSON objects over a socket, one per line. Sending and receiving try the socket without
 * blocking and turn to wait, which polls until the socket is ready, the deadline passes or the
 * wake descriptor fires. Bytes received past a line's end stay in a buffer for the next call. The
 * channel owns its descriptor and closes it when destroyed.
 */
#include "platform/scripts/PatchScriptChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace platform {

namespace {
// True when no bracket of `line` opens past `limit` levels (brackets inside texts aside). An
// outright parse of a deeper line would be read, and later copied, one level a stack frame.
bool nestsWithin(std::string_view line, int limit) {
  int depth = 0;
  bool inText = false;
  bool escaped = false;
  for (const char c : line) {
    if (inText) {
      // The character after a backslash is passed over, so an escaped quote does not end the text.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inText = false;
      }
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[1]]" passes and "[[[" stops at its third bracket.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}
}  // namespace

PatchScriptChannel::PatchScriptChannel(int fd, std::size_t maximumLine)
    : fd_(fd), maximumLine_(maximumLine) {}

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
      // Keeps the value within poll's int; a longer deadline is waited for in slices of at most a
      // minute.
      timeout = static_cast<int>(std::min<long long>(left, 60'000));
    }
    pollfd fds[2] = {{fd_, events, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(fds, wake >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) return Status::Closed;
    // A finished slice or an interrupting signal goes round again, where the deadline is checked
    // anew.
    if (ready <= 0) continue;
    // Checked first, so a wake wins over a message that is ready at the same moment.
    if (wake >= 0 && (fds[1].revents & POLLIN)) return Status::Woken;
    // Errors and hang-ups count as ready too; the caller's next send or recv then finds out which
    // it was.
    if (fds[0].revents) return Status::Message;
  }
}

bool PatchScriptChannel::send(const nlohmann::json& message,
                              std::optional<Clock::time_point> deadline) {
  // Texts from a script need not be valid UTF-8 (a lone surrogate): those bytes are replaced.
  const std::string line =
      message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // The limit includes the line feed; a longer message is refused before any byte goes out.
  if (line.size() > kMaximumLine) return false;
  std::size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE, and MSG_DONTWAIT makes a
    // full buffer return, so that the deadline holds.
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
    // Looks in the buffer before polling: lines that arrived together are returned one per call,
    // though the socket has nothing new.
    const auto end = received_.find('\n');
    if (end != std::string::npos) {
      const std::string_view line(received_.data(), end);
      message = nullptr;
      if (line.size() > maximumLine_ || !nestsWithin(line, kMaximumDepth))
        return Status::Unreadable;
      // Parses without exceptions: bad JSON gives a discarded value, which is no object and so
      // Unreadable. The line views the buffer, so it is erased only afterwards.
      message = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
      received_.erase(0, end + 1);
      return message.is_object() ? Status::Message : Status::Unreadable;
    }
    // Stops a line that never ends from growing the buffer without limit.
    if (received_.size() > maximumLine_) return Status::Unreadable;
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
