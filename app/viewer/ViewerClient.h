#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer/WebSocketConnection.h"

// A page's WebSocket seen from the page's end, for programs that are not a browser (the tests
// and the benchmark): the handshake and the page's challenge, and given the run's page key, the
// server's proof checked and the page's own sent (PageSession); then whole messages each way.
class ViewerClient {
 public:
  struct Message {
    bool binary = false;
    std::string data;
  };

  // Connects to 127.0.0.1:`port` and asks for `path` as a WebSocket of `host` (the server's
  // "NAME.localhost:PORT"); `headers`: more header lines ("Name: value\r\n" each). With a
  // `pageKey`, proves itself once the server did (within 10 s); without, the server's proof is
  // the first message next() returns.
  ViewerClient(const std::string& host, int port, const std::string& pageKey,
               const std::string& headers = "", const std::string& path = "/socket");
  ~ViewerClient();
  ViewerClient(const ViewerClient&) = delete;
  ViewerClient& operator=(const ViewerClient&) = delete;

  // The key the page at `address` ("http://NAME.localhost:PORT/SECRET/", on 127.0.0.1) is served
  // with, as the page holds it; empty when it cannot be read.
  static std::string pageKeyAt(const std::string& address);

  // Whether the server answered the handshake with 101; `head()` is its answer's head.
  bool open() const { return open_; }
  const std::string& head() const { return head_; }
  // The challenge sent once the socket opened (hex).
  const std::string& challenge() const { return challenge_; }
  // Whether the server proved itself with the page key and was sent the page's proof.
  bool proven() const { return proven_; }
  // The next whole text or binary message (pings answered, a close answered and ending it);
  // nothing once the socket ended or `timeout` passed.
  std::optional<Message> next(std::chrono::milliseconds timeout);
  // The next text message that holds `what`, skipping others; nothing as above.
  std::optional<std::string> nextHolding(const std::string& what,
                                         std::chrono::milliseconds timeout);
  bool sendText(const std::string& text);
  bool sendPing(const std::string& payload);
  // Sends raw bytes (what no browser would send).
  bool sendRaw(const std::string& bytes);
  // Whether the server ended the socket (read to its end within `timeout`).
  bool endedByServer(std::chrono::milliseconds timeout);
  // The code of the server's close (1006 when none came), and the reason it gave.
  std::uint16_t closeCode() const;
  const std::string& closeReason() const { return closeReason_; }
  // The payloads of the server's pongs so far.
  const std::vector<std::string>& pongs() const { return pongs_; }
  // Goes away without a word (its destruction goes as a page does, with its close).
  void drop();

 private:
  bool sendMessage(WebSocketConnection::Opcode opcode, const std::string& data);

  int fd_ = -1;
  bool open_ = false;
  bool ended_ = false;
  std::string head_;
  std::unique_ptr<WebSocketConnection> socket_;
  std::deque<Message> messages_;
  std::vector<std::string> pongs_;
  std::string closeReason_;
  std::string challenge_;
  bool proven_ = false;
};
