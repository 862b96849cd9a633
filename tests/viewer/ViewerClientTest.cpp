#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/viewer/ViewerClient.h"
#include "app/viewer/WebSocketHandshake.h"

namespace {

using namespace std::chrono_literals;

// A server of one connection that answers the handshake and sends `after` in the same write,
// then keeps the connection open until it goes.
class OneWriteServer {
 public:
  explicit OneWriteServer(std::string after) : after_(std::move(after)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Made before the client and so gone after it: the client's close ends the connection.
  ~OneWriteServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    connection_ = ::accept(listener_, nullptr, nullptr);
    if (connection_ < 0) return;
    std::string head;
    char bytes[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(connection_, bytes, sizeof bytes, 0);
      if (n <= 0) return;
      head.append(bytes, static_cast<std::size_t>(n));
    }
    const std::string field = "Sec-WebSocket-Key: ";
    const auto at = head.find(field) + field.size();
    const auto key = head.substr(at, head.find("\r\n", at) - at);
    const std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        WebSocketHandshake::acceptFor(key) + "\r\n\r\n" + after_;
    ::send(connection_, answer.data(), answer.size(), MSG_NOSIGNAL);
    // Held open until the client goes: nothing more comes to wake the client's reads.
    while (::recv(connection_, bytes, sizeof bytes, 0) > 0) {
    }
  }

  std::string after_;
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

TEST(ViewerClientTest, AMessageThatCameWithTheHandshakeIsReadAtOnce) {
  // An unmasked text frame, as a server sends it.
  OneWriteServer server(std::string("\x81\x05hello", 7));
  ASSERT_NE(server.port(), 0);
  ViewerClient page("127.0.0.1:" + std::to_string(server.port()), server.port(), "");
  ASSERT_TRUE(page.open()) << page.head();
  auto message = page.next(5s);
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->binary);
  EXPECT_EQ(message->data, "hello");
}
