/*
 * Checks which JSON values pass as a full web address, and how text is percent-encoded for
 * different places in an address and decoded again. An accepted address comes back unchanged, a
 * refused value gives nullopt. One sample goes through the three kept sets, and broken escapes
 * must fail to decode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/YQPercentEncoding.h"
#include "foundation/YQURL.h"

using nlohmann::json;

TEST(YQURLTest, OnlyAbsoluteAddressesWithAHost) {
  struct Case {
    json value;
    std::optional<std::string> expected;
  };
  // Nothing is repaired: a raw space or 中文 is refused, while 中 already written as %E4%B8%AD
  // passes.
  const std::vector<Case> cases = {
      {"https://img.example.cn/a/b.png?w=3&h=4", "https://img.example.cn/a/b.png?w=3&h=4"},
      {"http://user@host:8080/p#frag", "http://user@host:8080/p#frag"},
      {"https://a.cn/%E4%B8%AD", "https://a.cn/%E4%B8%AD"},
      {"/images/a.png", std::nullopt},
      {"a.png", std::nullopt},
      {"mailto:a@b.cn", std::nullopt},
      {"https://", std::nullopt},
      {"https://a.cn/with space", std::nullopt},
      {"https://a.cn/中文", std::nullopt},
      {"https://a.cn/%zz", std::nullopt},
      {"", std::nullopt},
      {5, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(yq_URLWithObject(c.value), c.expected) << c.value.dump();
}

TEST(YQPercentEncodingTest, KeptSets) {
  // Address keeps separators such as / and & but escapes # and %; PathValue escapes the separators
  // too, and QueryValue also ! * ' ( and ).
  const std::string text = "a-_.~!*'() /?&=#%:@+$,;[]中";
  EXPECT_EQ(YQPercentEncoding::escape(text, YQPercentEncoding::Kept::Address),
            "a-_.~!*'()%20/?&=%23%25:@+$,;%5B%5D%E4%B8%AD");
  EXPECT_EQ(YQPercentEncoding::escape(text, YQPercentEncoding::Kept::PathValue),
            "a-_.~!*'()%20%2F%3F%26%3D%23%25%3A%40%2B%24%2C%3B%5B%5D%E4%B8%AD");
  EXPECT_EQ(YQPercentEncoding::escape(text, YQPercentEncoding::Kept::QueryValue),
            "a-_.~%21%2A%27%28%29%20%2F%3F%26%3D%23%25%3A%40%2B%24%2C%3B%5B%5D%E4%B8%AD");
}

TEST(YQPercentEncodingTest, UnescapeRoundTripsAndRefusesDamage) {
  const std::string text = "a b&c=d/e?中文%";
  for (auto kept : {YQPercentEncoding::Kept::Address, YQPercentEncoding::Kept::PathValue,
                    YQPercentEncoding::Kept::QueryValue}) {
    EXPECT_EQ(YQPercentEncoding::unescape(YQPercentEncoding::escape(text, kept)), text);
  }
  // Lowercase hex digits are accepted, and + stays a plus instead of turning into a space.
  EXPECT_EQ(YQPercentEncoding::unescape("%e4%b8%ad+"), "中+");
  EXPECT_EQ(YQPercentEncoding::unescape("%"), std::nullopt);
  EXPECT_EQ(YQPercentEncoding::unescape("%4"), std::nullopt);
  EXPECT_EQ(YQPercentEncoding::unescape("%G0"), std::nullopt);
  EXPECT_EQ(YQPercentEncoding::unescape("%FF"), std::nullopt);  // not UTF-8
}
