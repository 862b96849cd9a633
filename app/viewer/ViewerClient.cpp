#include "app/viewer/ViewerClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "app/viewer/WebSocketFrames.h"

namespace {
// Any key will do: the server only proves it read the handshake.
constexpr const char* kClientKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr std::uint32_t kClientMask = 0x37FA213D;
constexpr std::size_t kLargestMessage = 64 * 1024 * 1024;
}  // namespace

ViewerClient::ViewerClient(int port, const std::string& path, const std::string& headers) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ended_ = true;
    return;
  }
  sendRaw("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kClientKey +
          "\r\nSec-WebSocket-Version: 13\r\n" + headers + "\r\n");
  while (buffer_.find("\r\n\r\n") == std::string::npos) {
    pollfd look{fd_, POLLIN, 0};
    char bytes[4096];
    const ssize_t n = ::poll(&look, 1, 10000) > 0 ? ::recv(fd_, bytes, sizeof bytes, 0) : -1;
    if (n <= 0) {
      ended_ = true;
      head_ = buffer_;
      return;
    }
    buffer_.append(bytes, static_cast<std::size_t>(n));
  }
  const auto end = buffer_.find("\r\n\r\n") + 4;
  head_ = buffer_.substr(0, end);
  buffer_.erase(0, end);
  open_ = head_.rfind("HTTP/1.1 101 ", 0) == 0 &&
          head_.find(WebSocketFrames::acceptFor(kClientKey)) != std::string::npos;
}

ViewerClient::~ViewerClient() { drop(); }

std::optional<ViewerClient::Message> ViewerClient::next(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (open_) {
    WebSocketFrames::Frame frame;
    const auto read = WebSocketFrames::take(buffer_, false, kLargestMessage, frame);
    if (read == WebSocketFrames::Read::kMalformed || read == WebSocketFrames::Read::kTooLarge)
      return std::nullopt;
    if (read == WebSocketFrames::Read::kFrame) {
      if (frame.opcode == WebSocketFrames::kClose) {
        ended_ = true;
        return std::nullopt;
      }
      if (frame.opcode == WebSocketFrames::kPing) {
        sendRaw(WebSocketFrames::frame(WebSocketFrames::kPong, frame.payload, kClientMask));
        continue;
      }
      if (frame.opcode != WebSocketFrames::kContinuation)
        messageBinary_ = frame.opcode == WebSocketFrames::kBinary;
      message_ += frame.payload;
      if (!frame.fin) continue;
      Message message{messageBinary_, std::move(message_)};
      message_.clear();
      return message;
    }
    if (ended_) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd look{fd_, POLLIN, 0};
    if (::poll(&look, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[64 * 1024];
    const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
    if (n <= 0)
      ended_ = true;
    else
      buffer_.append(bytes, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> ViewerClient::nextHolding(const std::string& what,
                                                     std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto message = next(left);
    if (!message) return std::nullopt;
    if (!message->binary && message->data.find(what) != std::string::npos) return message->data;
  }
}

bool ViewerClient::sendText(const std::string& text) {
  return sendRaw(WebSocketFrames::frame(WebSocketFrames::kText, text, kClientMask));
}

bool ViewerClient::sendRaw(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

bool ViewerClient::endedByServer(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!ended_ && std::chrono::steady_clock::now() < until) {
    if (!open_) {
      pollfd look{fd_, POLLIN, 0};
      char bytes[4096];
      if (::poll(&look, 1, 100) > 0 && ::recv(fd_, bytes, sizeof bytes, 0) <= 0) ended_ = true;
      continue;
    }
    next(std::chrono::milliseconds(100));
  }
  return ended_;
}

void ViewerClient::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
