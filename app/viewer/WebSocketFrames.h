#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The WebSocket protocol's frames (RFC 6455), both ways: a page's socket to the viewer carries its
// pictures one way and its gestures and commands the other, on one connection however many tabs
// are open.
class WebSocketFrames {
 public:
  enum Opcode : std::uint8_t {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
  };
  struct Frame {
    std::uint8_t opcode = 0;
    bool fin = true;
    std::string payload;  // unmasked
  };
  enum class Read { kFrame, kNeedMore, kMalformed, kTooLarge };

  // Takes the first whole frame off the front of `buffer`. `fromClient`: it must be masked (a
  // browser's always is); an unmasked one is malformed, as are reserved bits and opcodes and a
  // control frame that is fragmented or longer than 125 bytes. A payload past `maxPayload` is
  // refused before it is read.
  static Read take(std::string& buffer, bool fromClient, std::size_t maxPayload, Frame& frame);
  // A whole frame (final) with `payload`, masked with `mask` when given (a client's).
  static std::string frame(std::uint8_t opcode, std::string_view payload,
                           std::optional<std::uint32_t> mask = std::nullopt);
  // The Sec-WebSocket-Accept answer to a handshake's Sec-WebSocket-Key.
  static std::string acceptFor(const std::string& key);
};
