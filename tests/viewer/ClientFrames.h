#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Frames as a client puts them on the wire, every field chosen (what no browser sends included),
// written by wslay's frame writer.
class ClientFrames {
 public:
  struct Frame {
    std::uint8_t opcode = 0x1;
    std::string payload;
    bool fin = true;
    bool masked = true;
    std::uint8_t reserved = 0;  // the three reserved bits, RSV1 highest
    // A length claimed in the head, with no payload after it.
    std::optional<std::uint64_t> claimedLength;
  };

  static std::string bytes(const Frame& frame);
};
