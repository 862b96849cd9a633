#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct wslay_event_context;

// One end of a WebSocket over a connected socket whose handshake is done, framed by Debian's
// wslay: whole messages each way. Pings are answered and a close is answered; a frame the other
// end may not send (a client's unmasked one, reserved bits, a fragmented or long control frame,
// text that is not UTF-8) or a message past `maxMessage` (refused by its header, before its bytes
// are kept) is answered with a close that names why, and reading ends.
class WebSocketConnection {
 public:
  // The protocol's opcodes of whole messages.
  enum Opcode : std::uint8_t { kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA };
  enum class End { kServer, kClient };
  // Called with each whole message as it is read (text, binary, ping, pong and close).
  using OnMessage = std::function<void(Opcode opcode, std::string data)>;

  // `alreadyRead`: bytes read from the socket past the handshake. Sends block (the socket's own
  // send time-out ends a page that takes nothing); reads never do.
  WebSocketConnection(int fd, End end, std::size_t maxMessage, std::string alreadyRead,
                      OnMessage onMessage);
  ~WebSocketConnection();
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  // Reads what has arrived without waiting, handing on each whole message; false when the
  // connection is to end (the other end went, or the library failed).
  bool receive();
  // Whether bytes read with the handshake wait for receive() (while it reads at all): no
  // readiness of the socket announces them, so they are received before waiting on it.
  bool holdsUnread() const;
  // Queues a message; false when nothing more may be sent (a close was queued).
  bool queue(Opcode opcode, std::string_view data);
  // Sends what is queued, then queues a close with `code` (and why, in a few words) and reads no
  // more.
  void close(std::uint16_t code, std::string_view reason = {});
  // Sends everything queued; false when the socket failed or the send time-out passed.
  bool send();
  // Whether a close went out (nothing more will), and whether the other end's close came.
  bool closeSent() const;
  bool closeReceived() const;
  // The code of the close the other end sent (1006 when none came).
  std::uint16_t closeCodeReceived() const;

 private:
  struct Calls;

  int fd_;
  std::string alreadyRead_;
  OnMessage onMessage_;
  wslay_event_context* context_ = nullptr;
};
