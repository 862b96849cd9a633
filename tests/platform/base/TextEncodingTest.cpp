/*
 * Checks two ways of treating bytes that may not be valid text. Decoding is strict and gives no
 * value at the first bad or incomplete sequence, while the UTF-8 repair always gives text, with
 * U+FFFD (bytes EF BF BD) in place of what it can't read.
 */
#include <gtest/gtest.h>

#include "platform/base/TextEncoding.h"

namespace {

TEST(TextEncoding, DecodesGB18030AndStopsAtInvalidBytes) {
  // "总分" in GB 18030, then a four-byte sequence (U+20000).
  const std::string gb = "\xd7\xdc\xb7\xd6 \x95\x32\x82\x36";
  EXPECT_EQ(platform::TextEncoding::decode(gb, "GB18030"), "总分 \xF0\xA0\x80\x80");
  const std::string ascii = R"(<FinalResult><total_score value="4.2"/></FinalResult>)";
  // ASCII bytes mean the same in both encodings, so such text comes through unchanged.
  EXPECT_EQ(platform::TextEncoding::decode(ascii, "GB18030"), ascii);
  EXPECT_EQ(platform::TextEncoding::decode(ascii, "UTF-8"), ascii);
  EXPECT_FALSE(platform::TextEncoding::decode("ab\xff", "GB18030"));
  EXPECT_FALSE(platform::TextEncoding::decode("ab\x81", "GB18030")) << "incomplete at the end";
  EXPECT_FALSE(platform::TextEncoding::decode("ab\xc3(", "UTF-8"));
  EXPECT_FALSE(platform::TextEncoding::decode("\xed\xa0\x80", "UTF-8")) << "a surrogate";
  EXPECT_EQ(platform::TextEncoding::decode("", "GB18030"), "");
}

}  // namespace

namespace {

// A truncated but so far valid start such as E4 BD becomes one replacement. In ED A0 80 the second
// byte is already not allowed after ED, so each of the three bytes is replaced by itself. The case
// with a NUL gives its length explicitly, as the text would otherwise end at "a".
TEST(TextEncoding, ValidUTF8ReplacesEachBadSequenceAndKeepsTheRest) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"hi 你好", "hi 你好"},
      {"a\xff", "a\xEF\xBF\xBD"},
      {"\xff\xfe", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ab\xc3(", "ab\xEF\xBF\xBD("},
      {"\xe4\xbd", "\xEF\xBF\xBD"},  // cut short at the end
      {"x\xed\xa0\x80y", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const auto text = platform::TextEncoding::validUTF8(c.bytes);
    EXPECT_EQ(text, c.text) << c.bytes;
    EXPECT_TRUE(platform::TextEncoding::isValidUTF8(text)) << c.bytes;
  }
}

}  // namespace
