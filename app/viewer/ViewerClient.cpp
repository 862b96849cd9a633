/*
 * Connects to a viewer server over loopback and, in the constructor, goes through the WebSocket
 * handshake and then the exchange of proofs, leaving early with the state reached so far. Once the
 * socket is open, its bytes are read only in next(): the callback sorts what arrives into
 * messages, pongs and a close reason, and nextHolding() and endedByServer() wait by calling
 * next(). pageKeyAt() stands apart, fetching a page over a connection of its own to find the key
 * in it.
 */
#include "app/viewer/ViewerClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <utility>

#include "app/viewer/PageSession.h"
#include "app/viewer/WebSocketHandshake.h"
#include "platform/base/Crypto.h"

namespace {
// A connection to 127.0.0.1:`port`; -1 when refused.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Any key will do: the server only proves it read the handshake.
constexpr const char* kClientKey = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr std::size_t kLargestMessage = 64 * 1024 * 1024;
}  // namespace

// `host` only fills the Host header. `headers` holds whole lines, each with its own line end, as
// the blank line that ends the request follows directly.
ViewerClient::ViewerClient(const std::string& host, int port, const std::string& pageKey,
                           const std::string& headers, const std::string& path) {
  fd_ = connectTo(port);
  if (fd_ < 0) {
    ended_ = true;
    return;
  }
  sendRaw("GET " + path + " HTTP/1.1\r\nHost: " + host +
          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kClientKey +
          "\r\nSec-WebSocket-Version: 13\r\n" + headers + "\r\n");
  std::string buffer;
  while (buffer.find("\r\n\r\n") == std::string::npos) {
    pollfd look{fd_, POLLIN, 0};
    char bytes[4096];
    // The ten seconds apply to each wait, not to the whole head. A timeout, an error and the
    // server's close all end up as `n <= 0`.
    const ssize_t n = ::poll(&look, 1, 10000) > 0 ? ::recv(fd_, bytes, sizeof bytes, 0) : -1;
    if (n <= 0) {
      ended_ = true;
      head_ = buffer;
      return;
    }
    buffer.append(bytes, static_cast<std::size_t>(n));
  }
  // One read may bring frames along with the head: with 134 bytes read and `end` at 129, the last
  // 5 go to the socket as already read.
  const auto end = buffer.find("\r\n\r\n") + 4;
  head_ = buffer.substr(0, end);
  open_ = head_.rfind("HTTP/1.1 101 ", 0) == 0 &&
          head_.find(WebSocketHandshake::acceptFor(kClientKey)) != std::string::npos;
  if (!open_) return;
  socket_ = std::make_unique<WebSocketConnection>(
      fd_, WebSocketConnection::End::kClient, kLargestMessage, buffer.substr(end),
      [this](WebSocketConnection::Opcode opcode, std::string data) {
        if (opcode == WebSocketConnection::kPong) pongs_.push_back(std::move(data));
        // A close's payload starts with its two-byte code, so a payload of 8 bytes leaves a reason
        // of 6.
        if (opcode == WebSocketConnection::kClose && data.size() > 2) closeReason_ = data.substr(2);
        if (opcode == WebSocketConnection::kText || opcode == WebSocketConnection::kBinary)
          messages_.push_back({opcode == WebSocketConnection::kBinary, std::move(data)});
      });
  // As the page does: a fresh challenge first, which the server answers with its proof.
  std::random_device random;
  // 32 bytes become 64 hex digits, within the 32 to 256 characters PageSession accepts.
  std::string bytes(32, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  challenge_ = platform::Crypto::hex(bytes);
  sendText(R"({"challenge":")" + challenge_ + R"("})");
  // Without a key the socket stays open but unproven, and the server's proof is left for next() to
  // return.
  if (pageKey.empty()) return;
  auto first = next(std::chrono::seconds(10));
  if (!first || first->binary) return;
  // With exceptions off, text that is not JSON gives a value that is no object, so each lookup
  // below returns an empty string.
  const auto proof = nlohmann::json::parse(first->data, nullptr, false);
  auto text = [&proof](const char* name) {
    const auto it = proof.is_object() ? proof.find(name) : proof.end();
    return it != proof.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto theirs = text("challenge");
  if (text("kind") != "proof" || theirs.empty() ||
      text("proof") != PageSession::serverProof(pageKey, challenge_, theirs))
    return;
  // This tells that the proof was sent, not that the server accepted it.
  proven_ =
      sendText(R"({"proof":")" + PageSession::pageProof(pageKey, challenge_, theirs) + R"("})");
}

std::string ViewerClient::pageKeyAt(const std::string& address) {
  std::smatch parts;
  // An address with `host:8080` and path `/a` gives `host:8080` as part 1, `8080` as part 2 and
  // `/a` as part 3.
  if (!std::regex_match(address, parts, std::regex(R"(http://([^/:]+:([0-9]+))(/.*))"))) return "";
  const int fd = connectTo(std::stoi(parts[2]));
  if (fd < 0) return "";
  const std::string request = "GET " + parts[3].str() + " HTTP/1.1\r\nHost: " + parts[1].str() +
                              "\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string page;
  char bytes[4096];
  pollfd look{fd, POLLIN, 0};
  while (::poll(&look, 1, 10000) > 0) {
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n <= 0) break;
    page.append(bytes, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::smatch key;
  if (!std::regex_search(page, key, std::regex(R"re(const PAGE_KEY = "([0-9a-f]+)")re"))) return "";
  return key[1];
}

ViewerClient::~ViewerClient() {
  if (socket_ && fd_ >= 0 && !ended_) {
    socket_->close(1001);
    socket_->send();
  }
  drop();
}

std::optional<ViewerClient::Message> ViewerClient::next(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Looked at before `ended_`, so messages that came ahead of the end are still handed out.
    if (!messages_.empty()) {
      auto message = std::move(messages_.front());
      messages_.pop_front();
      return message;
    }
    if (!open_ || ended_) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Bytes the socket already holds would not wake poll(), so they are parsed without waiting.
    if (!socket_->holdsUnread()) {
      pollfd look{fd_, POLLIN, 0};
      if (::poll(&look, 1, static_cast<int>(left.count())) <= 0) continue;
    }
    if (!socket_->receive()) ended_ = true;
    // Pongs, and the answer to the server's close.
    socket_->send();
    // Checked after the send, so that the reply to a close goes out first.
    if (socket_->closeReceived()) ended_ = true;
  }
}

std::optional<std::string> ViewerClient::nextHolding(const std::string& what,
                                                     std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Messages that do not match are dropped, so a later call cannot find them.
    auto message = next(left);
    if (!message) return std::nullopt;
    if (!message->binary && message->data.find(what) != std::string::npos) return message->data;
  }
}

bool ViewerClient::sendText(const std::string& text) {
  return sendMessage(WebSocketConnection::kText, text);
}

bool ViewerClient::sendPing(const std::string& payload) {
  return sendMessage(WebSocketConnection::kPing, payload);
}

bool ViewerClient::sendMessage(WebSocketConnection::Opcode opcode, const std::string& data) {
  return fd_ >= 0 && socket_ && socket_->queue(opcode, data) && socket_->send();
}

bool ViewerClient::sendRaw(const std::string& bytes) {
  std::size_t sent = 0;
  // The kernel may take only a part: if 200 of 300 bytes went, the next round starts at offset
  // 200.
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
    // A refused handshake leaves no `socket_`, so the raw connection is read and its bytes thrown
    // away until it ends.
    if (!open_) {
      pollfd look{fd_, POLLIN, 0};
      char bytes[4096];
      if (::poll(&look, 1, 100) > 0 && ::recv(fd_, bytes, sizeof bytes, 0) <= 0) ended_ = true;
      continue;
    }
    // Any message returned here is discarded.
    next(std::chrono::milliseconds(100));
  }
  return ended_;
}

std::uint16_t ViewerClient::closeCode() const {
  // 1006 is the protocol's code for an end without a close frame; it also stands for a socket
  // never opened or already dropped.
  return socket_ ? socket_->closeCodeReceived() : 1006;
}

void ViewerClient::drop() {
  socket_.reset();
  if (fd_ >= 0) ::close(fd_);
  // Keeps a second call, such as the destructor's after an explicit drop(), from closing a
  // descriptor number that may be in use again.
  fd_ = -1;
}
