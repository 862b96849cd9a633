#include "app/viewer/WebSocketHandshake.h"

#include "platform/base/Crypto.h"

namespace {
// The protocol's fixed suffix of the handshake key.
constexpr const char* kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
}  // namespace

std::string WebSocketHandshake::acceptFor(const std::string& key) {
  return platform::Crypto::base64Encode(platform::Crypto::sha1(key + kHandshakeGuid));
}
