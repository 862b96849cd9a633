#pragma once

#include <string>

// The opening of a WebSocket over HTTP (RFC 6455): the server proves it read the client's key.
class WebSocketHandshake {
 public:
  // The Sec-WebSocket-Accept answer to a handshake's Sec-WebSocket-Key.
  static std::string acceptFor(const std::string& key);
};
