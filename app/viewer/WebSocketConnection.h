#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct wslay_event_context;

// One end of a WebSocket over a connected socket whose handshake is done, framed by Debian's
// wslay: whole messages each way. Pings are answered and a close is answered; a frame the other
// end may not send (a client's unmasked one, reserved bits, a fragmented or long control frame,
// text that is not UTF-8) or a message past `maxMessage` (refused by its header, before its bytes
// are kept) is answered with a close that names why, and reading ends.
//
// Neither end holds the other: a read takes what has arrived (at most `kReadTurn` bytes, so a
// client that writes without end still lets its messages be handled and its answers go), and a
// send takes what the socket takes now (on a socket without O_NONBLOCK it waits for room). What
// is not sent yet waits here, up to `setWaitingCap` bytes: a message, or a read whose pongs,
// that would pass the cap is refused and the connection is over its cap (to be cut).
class WebSocketConnection {
 public:
  // The protocol's opcodes of whole messages.
  enum Opcode : std::uint8_t { kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA };
  enum class End { kServer, kClient };
  // Called with each whole message as it is read (text, binary, ping, pong and close).
  using OnMessage = std::function<void(Opcode opcode, std::string data)>;

  // The most one receive() reads from the socket.
  static constexpr std::size_t kReadTurn = 64 * 1024;
  // What a waiting message costs beside its bytes (the library's record of it, its frame head).
  static constexpr std::size_t kMessageCost = 64;

  // `alreadyRead`: bytes read from the socket past the handshake.
  WebSocketConnection(int fd, End end, std::size_t maxMessage, std::string alreadyRead,
                      OnMessage onMessage);
  ~WebSocketConnection();
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  // Reads what has arrived without waiting, handing on each whole message; false when the
  // connection is to end (the other end went, the library failed, or it is over its cap).
  bool receive();
  // Whether bytes read with the handshake wait for receive() (while it reads at all): no
  // readiness of the socket announces them, so they are received before waiting on it.
  bool holdsUnread() const;
  // Whether it reads at all (no close was sent or received, nothing failed).
  bool wantsRead() const;
  // Queues a message; false when nothing more may be sent (a close was queued) or it would pass
  // the cap.
  bool queue(Opcode opcode, std::string_view data);
  // Queues a close with `code` (and why, in a few words) once what is queued has gone, and reads
  // no more.
  void close(std::uint16_t code, std::string_view reason = {});
  // Sends what the socket takes now; false when the socket failed.
  bool send();
  // What waits to be sent: its bytes and the cost of each message. Whether anything does.
  std::size_t waiting() const;
  bool wantsWrite() const;
  // Bytes handed to the socket so far.
  std::uint64_t sent() const { return sent_; }
  // The most that may wait (no limit unless set).
  void setWaitingCap(std::size_t bytes) { cap_ = bytes; }
  std::size_t waitingCap() const { return cap_; }
  // Whether a message or a read was refused for the cap.
  bool overCap() const { return overCap_; }
  // Whether a close went out (nothing more will), and whether the other end's close came.
  bool closeSent() const;
  bool closeReceived() const;
  // The code of the close the other end sent (1006 when none came).
  std::uint16_t closeCodeReceived() const;

 private:
  struct Calls;
  // Queues the close asked for once nothing else waits.
  void queueCloseWhenDrained();

  int fd_;
  std::string alreadyRead_;
  OnMessage onMessage_;
  wslay_event_context* context_ = nullptr;
  std::size_t cap_ = std::numeric_limits<std::size_t>::max();
  bool overCap_ = false;
  std::size_t readThisTurn_ = 0;
  std::uint64_t sent_ = 0;
  struct Close {
    std::uint16_t code;
    std::string reason;
  };
  std::optional<Close> closing_;
};
