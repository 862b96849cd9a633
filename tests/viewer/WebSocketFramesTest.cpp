/*
 * Checks three things about WebSocketFrames: frames written by frame() are read back by take(),
 * bad or oversized input is refused, and the handshake key gets the right answer. take() treats
 * its string as the unread front of a byte stream. It asks for more until the frame is complete,
 * then removes that frame and leaves what follows for the next call.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app/viewer/WebSocketFrames.h"

TEST(WebSocketFramesTest, FramesOfEveryLengthFormReadBackWholeFromTheirBytes) {
  // The lengths sit on the borders of the protocol's three length forms: up to 125 in the second
  // byte, 126 to 65535 in two extra bytes, 65536 and above in eight.
  for (std::size_t length : {0u, 1u, 125u, 126u, 65535u, 65536u, 200000u}) {
    std::string payload(length, '\0');
    // 7 is odd, so the low byte runs through 256 different values before repeating; a byte moved
    // or unmasked with the wrong key byte shows up.
    for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<char>(i * 7);
    for (bool masked : {false, true}) {
      auto bytes = masked ? WebSocketFrames::frame(WebSocketFrames::kBinary, payload, 0xA1B2C3D4u)
                          : WebSocketFrames::frame(WebSocketFrames::kBinary, payload);
      // Byte by byte: whole only with the last one.
      std::string buffer = bytes.substr(0, bytes.size() - 1);
      WebSocketFrames::Frame frame;
      EXPECT_EQ(WebSocketFrames::take(buffer, masked, 1 << 20, frame),
                WebSocketFrames::Read::kNeedMore);
      buffer += bytes.back();
      // Bytes of a following frame may already be in the buffer, and they must survive the call.
      buffer += "next";
      ASSERT_EQ(WebSocketFrames::take(buffer, masked, 1 << 20, frame),
                WebSocketFrames::Read::kFrame)
          << length;
      EXPECT_EQ(frame.opcode, WebSocketFrames::kBinary);
      EXPECT_TRUE(frame.fin);
      EXPECT_EQ(frame.payload, payload) << length;
      EXPECT_EQ(buffer, "next");
    }
  }
}

TEST(WebSocketFramesTest, WhatNoBrowserSendsIsMalformedAndTooLargeIsRefusedUnread) {
  struct Case {
    std::string bytes;
    WebSocketFrames::Read read;
  };
  const std::string masked = WebSocketFrames::frame(WebSocketFrames::kText, "hi", 1u);
  std::string reserved = masked, fragmentedPing = masked, unknown = masked;
  // 0x40 is the first reserved bit, which is only legal once an extension has been agreed on.
  reserved[0] = static_cast<char>(reserved[0] | 0x40);
  fragmentedPing[0] = static_cast<char>(WebSocketFrames::kPing);  // no final bit
  unknown[0] = static_cast<char>(0x80 | 0x3);
  // The first entry is well formed but unmasked, which is wrong for a browser's frame; the long
  // ping breaks the 125-byte limit on control frames.
  const std::vector<Case> cases = {
      {WebSocketFrames::frame(WebSocketFrames::kText, "hi"), WebSocketFrames::Read::kMalformed},
      {reserved, WebSocketFrames::Read::kMalformed},
      {fragmentedPing, WebSocketFrames::Read::kMalformed},
      {unknown, WebSocketFrames::Read::kMalformed},
      {WebSocketFrames::frame(WebSocketFrames::kPing, std::string(126, 'x'), 1u),
       WebSocketFrames::Read::kMalformed},
      // Only the head of a frame that claims 2^63 bytes: refused before anything is kept.
      {std::string("\x82\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10),
       WebSocketFrames::Read::kTooLarge},
      {WebSocketFrames::frame(WebSocketFrames::kText, std::string(1001, 'x'), 1u),
       WebSocketFrames::Read::kTooLarge},
  };
  for (const auto& c : cases) {
    std::string buffer = c.bytes;
    WebSocketFrames::Frame frame;
    // With the limit at 1000, the 1001-byte text is one byte too long.
    EXPECT_EQ(WebSocketFrames::take(buffer, true, 1000, frame), c.read)
        << static_cast<int>(static_cast<unsigned char>(c.bytes[0]));
  }
}

TEST(WebSocketFramesTest, TheHandshakeIsAnsweredAsTheProtocolSays) {
  // The protocol's own example.
  EXPECT_EQ(WebSocketFrames::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}
