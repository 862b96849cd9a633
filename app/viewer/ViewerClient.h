#pragma once

#include <chrono>
#include <optional>
#include <string>

// A page's WebSocket seen from the page's end, for programs that are not a browser (the tests
// and the benchmark): the handshake, then whole messages each way.
class ViewerClient {
 public:
  struct Message {
    bool binary = false;
    std::string data;
  };

  // Connects to 127.0.0.1:`port` and asks for `path` as a WebSocket; `headers`: more header
  // lines ("Name: value\r\n" each).
  ViewerClient(int port, const std::string& path, const std::string& headers = "");
  ~ViewerClient();
  ViewerClient(const ViewerClient&) = delete;
  ViewerClient& operator=(const ViewerClient&) = delete;

  // Whether the server answered the handshake with 101; `head()` is its answer's head.
  bool open() const { return open_; }
  const std::string& head() const { return head_; }
  // The next whole message (pings answered, a close ends it); nothing once the socket ended or
  // `timeout` passed.
  std::optional<Message> next(std::chrono::milliseconds timeout);
  // The next text message that holds `what`, skipping others; nothing as above.
  std::optional<std::string> nextHolding(const std::string& what,
                                         std::chrono::milliseconds timeout);
  bool sendText(const std::string& text);
  // Sends raw bytes (what no browser would send).
  bool sendRaw(const std::string& bytes);
  // Whether the server ended the socket (read to its end within `timeout`).
  bool endedByServer(std::chrono::milliseconds timeout);
  // Goes away without a word.
  void drop();

 private:
  int fd_ = -1;
  bool open_ = false;
  bool ended_ = false;
  std::string head_;
  std::string buffer_;
  std::string message_;
  bool messageBinary_ = false;
};
