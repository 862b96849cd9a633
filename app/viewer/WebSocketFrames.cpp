/*
 * Cuts WebSocket frames off the front of a byte buffer, builds frames to send, and computes the
 * handshake answer. No state is kept between calls: the reader parses the caller's buffer anew
 * each time and changes it and the output frame only when a whole frame is there. Fragments come
 * out one by one with their opcode and final flag, so joining them is left to the caller.
 */
#include "app/viewer/WebSocketFrames.h"

#include "platform/base/Crypto.h"

namespace {
// The protocol's fixed suffix of the handshake key.
constexpr const char* kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr std::size_t kLongestControl = 125;
}  // namespace

WebSocketFrames::Read WebSocketFrames::take(std::string& buffer, bool fromClient,
                                            std::size_t maxPayload, Frame& frame) {
  if (buffer.size() < 2) return Read::kNeedMore;
  // The cast to unsigned matters where char is signed: a byte of 0x80 or more would otherwise
  // spread its sign bits through the length built below.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer[i]); };
  const bool fin = byte(0) & 0x80;
  const std::uint8_t opcode = byte(0) & 0x0F;
  const bool masked = byte(1) & 0x80;
  std::uint64_t length = byte(1) & 0x7F;
  if ((byte(0) & 0x70) != 0 || masked != fromClient) return Read::kMalformed;
  const bool control = opcode >= kClose;
  if (!(opcode <= kBinary || (control && opcode <= kPong))) return Read::kMalformed;
  if (control && (!fin || length > kLongestControl)) return Read::kMalformed;
  std::size_t at = 2;
  // A 7-bit length of 126 or 127 means the real one follows in 2 or 8 bytes, highest first: 126,
  // 0x01, 0x2C gives 300.
  const std::size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
  if (buffer.size() < at + extra) return Read::kNeedMore;
  if (extra) {
    length = 0;
    for (std::size_t i = 0; i < extra; ++i) length = (length << 8) | byte(at + i);
    at += extra;
  }
  // Tested before waiting for the payload, so an oversized frame is refused from its header alone.
  if (length > maxPayload) return Read::kTooLarge;
  const std::size_t maskAt = at;
  if (masked) at += 4;
  if (buffer.size() < at + length) return Read::kNeedMore;
  frame.opcode = opcode;
  frame.fin = fin;
  frame.payload = buffer.substr(at, static_cast<std::size_t>(length));
  if (masked)
    for (std::size_t i = 0; i < frame.payload.size(); ++i)
      frame.payload[i] ^= buffer[maskAt + i % 4];
  buffer.erase(0, at + static_cast<std::size_t>(length));
  return Read::kFrame;
}

std::string WebSocketFrames::frame(std::uint8_t opcode, std::string_view payload,
                                   std::optional<std::uint32_t> mask) {
  std::string out;
  out += static_cast<char>(0x80 | opcode);
  const std::uint8_t maskBit = mask ? 0x80 : 0;
  const std::uint64_t length = payload.size();
  if (length < 126) {
    out += static_cast<char>(maskBit | length);
  } else if (length <= 0xFFFF) {
    out += static_cast<char>(maskBit | 126);
    for (int shift = 8; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
  } else {
    out += static_cast<char>(maskBit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
  }
  if (!mask) return out.append(payload);
  char key[4];
  // The key goes out highest byte first, and the payload is XORed with those same bytes in that
  // order, as the reader undoes it.
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>((*mask >> (24 - 8 * i)) & 0xFF);
  out.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i)
    out += static_cast<char>(payload[i] ^ key[i % 4]);
  return out;
}

std::string WebSocketFrames::acceptFor(const std::string& key) {
  return platform::Crypto::base64Encode(platform::Crypto::sha1(key + kHandshakeGuid));
}
