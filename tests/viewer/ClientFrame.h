#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A frame as a client puts it on the wire, every field chosen (what no browser sends included),
// written by wslay's frame writer: final, masked and without reserved bits unless told.
class ClientFrame {
 public:
  explicit ClientFrame(std::string payload = "", std::uint8_t opcode = 0x1);
  ClientFrame& notFinal();
  ClientFrame& unmasked();
  // The three reserved bits, RSV1 highest.
  ClientFrame& reserved(std::uint8_t bits);
  // A length claimed in the head, with no payload after it.
  ClientFrame& claiming(std::uint64_t length);

  std::string bytes() const;

 private:
  std::string payload_;
  std::uint8_t opcode_;
  bool final_ = true;
  bool masked_ = true;
  std::uint8_t reserved_ = 0;
  std::optional<std::uint64_t> claimedLength_;
};
