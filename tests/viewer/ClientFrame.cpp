/*
 * Turns the chosen fields into wire bytes through a wslay context that writes into a string. The
 * setters return the frame itself so that calls chain, and bytes() changes nothing in it, so it
 * can be called again.
 */
#include "ClientFrame.h"

#include <wslay/wslay.h>

#include <cstring>
#include <utility>

namespace {
ssize_t append(const std::uint8_t* data, std::size_t length, int, void* out) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  // Reporting the full length tells wslay that nothing is left to resend.
  return static_cast<ssize_t>(length);
}
int fixedMask(std::uint8_t* buffer, std::size_t length, void*) {
  // A constant mask keeps the bytes the same on each run: 'a' (0x61) goes out as 0x3B.
  std::memset(buffer, 0x5A, length);
  return 0;
}
}  // namespace

ClientFrame::ClientFrame(std::string payload, std::uint8_t opcode)
    : payload_(std::move(payload)), opcode_(opcode) {}

ClientFrame& ClientFrame::notFinal() {
  final_ = false;
  return *this;
}

ClientFrame& ClientFrame::unmasked() {
  masked_ = false;
  return *this;
}

ClientFrame& ClientFrame::reserved(std::uint8_t bits) {
  reserved_ = bits;
  return *this;
}

ClientFrame& ClientFrame::claiming(std::uint64_t length) {
  claimedLength_ = length;
  return *this;
}

std::string ClientFrame::bytes() const {
  std::string out;
  wslay_frame_callbacks calls{&append, nullptr, &fixedMask};
  wslay_frame_context_ptr context = nullptr;
  if (wslay_frame_context_init(&context, &calls, &out) != 0) return "";
  wslay_frame_iocb io{};
  io.fin = final_;
  io.rsv = reserved_;
  io.opcode = opcode_;
  io.mask = masked_;
  io.payload_length = claimedLength_.value_or(payload_.size());
  std::size_t sent = 0;
  // Runs once even for an empty payload, whose head must still be written.
  do {
    io.data = reinterpret_cast<const std::uint8_t*>(payload_.data()) + sent;
    io.data_length = payload_.size() - sent;
    const ssize_t n = wslay_frame_send(context, &io);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  } while (sent < payload_.size());
  wslay_frame_context_free(context);
  return out;
}
