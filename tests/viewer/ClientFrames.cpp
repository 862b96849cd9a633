/*
 * Writes a frame described by a plain struct through wslay and returns its bytes, keeping nothing
 * between calls.
 */
#include "ClientFrames.h"

#include <wslay/wslay.h>

#include <cstring>

namespace {
ssize_t append(const std::uint8_t* data, std::size_t length, int, void* out) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return static_cast<ssize_t>(length);
}
int fixedMask(std::uint8_t* buffer, std::size_t length, void*) {
  // With the same mask each time, equal frames give equal bytes.
  std::memset(buffer, 0x5A, length);
  return 0;
}
}  // namespace

std::string ClientFrames::bytes(const Frame& frame) {
  std::string out;
  wslay_frame_callbacks calls{&append, nullptr, &fixedMask};
  wslay_frame_context_ptr context = nullptr;
  if (wslay_frame_context_init(&context, &calls, &out) != 0) return "";
  wslay_frame_iocb io{};
  io.fin = frame.fin;
  io.rsv = frame.reserved;
  io.opcode = frame.opcode;
  io.mask = frame.masked;
  // A claimed length replaces the real one in the head only; data_length below still follows the
  // payload.
  io.payload_length = frame.claimedLength.value_or(frame.payload.size());
  std::size_t sent = 0;
  do {
    io.data = reinterpret_cast<const std::uint8_t*>(frame.payload.data()) + sent;
    io.data_length = frame.payload.size() - sent;
    const ssize_t n = wslay_frame_send(context, &io);
    // Stops when wslay takes no payload, as with an empty one, so the loop cannot spin.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  } while (sent < frame.payload.size());
  wslay_frame_context_free(context);
  return out;
}
