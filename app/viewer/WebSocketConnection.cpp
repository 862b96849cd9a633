/*
 * Moves whole WebSocket messages over an already connected socket by driving wslay's event
 * context. The owner calls receive() and send() when the socket is ready; wslay then calls back
 * into Calls, which does the socket I/O, counts the bytes and hands finished messages to
 * `onMessage_`. queue() and close() only record what is to go out, so nothing reaches the socket
 * until send(). When wslay gave no context, `context_` stays null and receive(), queue() and
 * send() return false. Nothing here locks, so calls on one connection must not overlap.
 */
#include "app/viewer/WebSocketConnection.h"

#include <sys/random.h>
#include <sys/socket.h>
#include <wslay/wslay.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

// The protocol's numbers, which wslay names too.
static_assert(+WebSocketConnection::kText == +WSLAY_TEXT_FRAME &&
              +WebSocketConnection::kBinary == +WSLAY_BINARY_FRAME &&
              +WebSocketConnection::kClose == +WSLAY_CONNECTION_CLOSE &&
              +WebSocketConnection::kPing == +WSLAY_PING &&
              +WebSocketConnection::kPong == +WSLAY_PONG);

// wslay's callbacks, which reach the members.
struct WebSocketConnection::Calls {
  // wslay calls this repeatedly during one receive(), until it returns -1. WOULDBLOCK then ends
  // the read as a success, CALLBACK_FAILURE as an error.
  static ssize_t receive(wslay_event_context_ptr context, std::uint8_t* buffer, std::size_t length,
                         int, void* self) {
    auto& connection = *static_cast<WebSocketConnection*>(self);
    // Pongs (and anything else) that would wait past the cap: the connection is cut.
    if (connection.waiting() > connection.cap_) {
      connection.overCap_ = true;
      wslay_event_set_error(context, WSLAY_ERR_CALLBACK_FAILURE);
      return -1;
    }
    // The rest waits for the next turn: what was read is handled and answered first.
    if (connection.readThisTurn_ >= kReadTurn) {
      wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
      return -1;
    }
    // With 60000 bytes read this turn, at most 5536 more are taken, however large the buffer is.
    length = std::min(length, kReadTurn - connection.readThisTurn_);
    // Bytes that came with the handshake precede those still in the socket, so they must run out
    // before recv() is called.
    if (!connection.alreadyRead_.empty()) {
      const std::size_t taken = std::min(length, connection.alreadyRead_.size());
      std::memcpy(buffer, connection.alreadyRead_.data(), taken);
      connection.alreadyRead_.erase(0, taken);
      connection.readThisTurn_ += taken;
      return static_cast<ssize_t>(taken);
    }
    ssize_t n;
    do {
      n = ::recv(connection.fd_, buffer, length, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      connection.readThisTurn_ += static_cast<std::size_t>(n);
      return n;
    }
    // A return of 0 is the other end's shutdown and leaves errno stale, so errno counts only when
    // n < 0.
    wslay_event_set_error(context, n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                                       ? WSLAY_ERR_WOULDBLOCK
                                       : WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
  }

  static ssize_t send(wslay_event_context_ptr context, const std::uint8_t* data, std::size_t length,
                      int flags, void* self) {
    auto& connection = *static_cast<WebSocketConnection*>(self);
    const int more = (flags & WSLAY_MSG_MORE) ? MSG_MORE : 0;
    ssize_t n;
    do {
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
      // which would end the process by default.
      n = ::send(connection.fd_, data, length, MSG_NOSIGNAL | more);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      connection.sent_ += static_cast<std::uint64_t>(n);
      return n;
    }
    // A full socket: the rest waits.
    wslay_event_set_error(context, n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                                       ? WSLAY_ERR_WOULDBLOCK
                                       : WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
  }

  // Fills the key that masks a client's frame. getrandom() may be interrupted or give fewer bytes
  // than asked, hence the loop.
  static int mask(wslay_event_context_ptr, std::uint8_t* buffer, std::size_t length, void*) {
    std::size_t got = 0;
    while (got < length) {
      const ssize_t n = ::getrandom(buffer + got, length - got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      got += static_cast<std::size_t>(n);
    }
    return 0;
  }

  // Runs inside wslay_event_recv(), so `onMessage_` may queue an answer but must not destroy the
  // connection. The bytes are copied because wslay's buffer lasts only for this call.
  static void message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg, void* self) {
    auto& connection = *static_cast<WebSocketConnection*>(self);
    std::string data(reinterpret_cast<const char*>(arg->msg), arg->msg_length);
    connection.onMessage_(static_cast<Opcode>(arg->opcode), std::move(data));
  }
};

// wslay copies the callback table but keeps `this` as its user pointer, so the object must stay at
// one address.
WebSocketConnection::WebSocketConnection(int fd, End end, std::size_t maxMessage,
                                         std::string alreadyRead, OnMessage onMessage)
    : fd_(fd), alreadyRead_(std::move(alreadyRead)), onMessage_(std::move(onMessage)) {
  wslay_event_callbacks calls{};
  calls.recv_callback = &Calls::receive;
  calls.send_callback = &Calls::send;
  calls.genmask_callback = &Calls::mask;
  calls.on_msg_recv_callback = &Calls::message;
  const int made = end == End::kServer ? wslay_event_context_server_init(&context_, &calls, this)
                                       : wslay_event_context_client_init(&context_, &calls, this);
  if (made != 0) {
    context_ = nullptr;
    return;
  }
  wslay_event_config_set_max_recv_msg_length(context_, maxMessage);
}

// Drops whatever is still queued. The descriptor is left open, for its owner to close.
WebSocketConnection::~WebSocketConnection() {
  if (context_) wslay_event_context_free(context_);
}

// `overCap_` is tested after the read because a queue() refused inside `onMessage_` does not make
// wslay fail. It is not reset, so later calls return false too.
bool WebSocketConnection::receive() {
  readThisTurn_ = 0;
  return context_ && wslay_event_recv(context_) == 0 && !overCap_;
}

// Once reading has stopped, leftover bytes no longer count; otherwise a caller that loops on this
// would spin.
bool WebSocketConnection::holdsUnread() const {
  return !alreadyRead_.empty() && context_ && wslay_event_want_read(context_);
}

bool WebSocketConnection::wantsRead() const { return context_ && wslay_event_want_read(context_); }

// With a cap of 1000 and 900 waiting, a 40-byte message is refused, since 900 + 40 + 64 = 1004.
// wslay copies the data, so the caller's buffer may go afterwards.
bool WebSocketConnection::queue(Opcode opcode, std::string_view data) {
  if (!context_ || closing_) return false;
  if (waiting() + data.size() + kMessageCost > cap_) {
    overCap_ = true;
    return false;
  }
  wslay_event_msg message{opcode, reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
  return wslay_event_queue_msg(context_, &message) == 0;
}

// The first close wins: later ones return at once, and queue() refuses from here on.
void WebSocketConnection::close(std::uint16_t code, std::string_view reason) {
  if (!context_ || closing_) return;
  // A close's reason is at most 123 bytes.
  closing_ = Close{code, std::string(reason.substr(0, 123))};
  wslay_event_shutdown_read(context_);
  queueCloseWhenDrained();
}

// Safe to repeat: a queued close itself counts as a queued message, and once it went the last test
// stops a second one.
void WebSocketConnection::queueCloseWhenDrained() {
  // The library sends a queued close before queued messages, and nothing after it: it is queued
  // once they went.
  if (!closing_ || wslay_event_get_queued_msg_count(context_) > 0 ||
      wslay_event_get_close_sent(context_))
    return;
  wslay_event_queue_close(context_, closing_->code,
                          reinterpret_cast<const std::uint8_t*>(closing_->reason.data()),
                          closing_->reason.size());
}

// The first pass may empty the queue, which lets the held close be queued and sent in the same
// call. If messages remain, the close waits for a later send().
bool WebSocketConnection::send() {
  if (!context_ || wslay_event_send(context_) != 0) return false;
  if (!closing_ || wslay_event_get_queued_msg_count(context_) > 0) return true;
  queueCloseWhenDrained();
  return wslay_event_send(context_) == 0;
}

// Two messages of 100 and 0 bytes count as 100 + 2 * 64 = 228, so even empty messages use up the
// cap.
std::size_t WebSocketConnection::waiting() const {
  if (!context_) return 0;
  return wslay_event_get_queued_msg_length(context_) +
         wslay_event_get_queued_msg_count(context_) * kMessageCost;
}

// A close still held in `closing_` is unknown to wslay, so it is asked about separately; otherwise
// the owner might not call send() for it.
bool WebSocketConnection::wantsWrite() const {
  return context_ &&
         (wslay_event_want_write(context_) || (closing_ && !wslay_event_get_close_sent(context_)));
}

// True without a context, so an owner waiting for the close to go does not wait for one that
// cannot be sent.
bool WebSocketConnection::closeSent() const {
  return !context_ || wslay_event_get_close_sent(context_);
}

bool WebSocketConnection::closeReceived() const {
  return context_ && wslay_event_get_close_received(context_);
}

std::uint16_t WebSocketConnection::closeCodeReceived() const {
  if (!context_) return WSLAY_CODE_ABNORMAL_CLOSURE;
  return wslay_event_get_status_code_received(context_);
}
