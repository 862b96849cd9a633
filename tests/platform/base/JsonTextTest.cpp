/*
 * Checks how nesting depth is measured in raw JSON text and that parse refuses text beyond the
 * limit. A refused or malformed text comes back as a discarded value, not as an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/JsonText.h"

using platform::JsonText;

TEST(JsonTextTest, DepthCountsListsAndDictionariesButNotTexts) {
  struct Case {
    std::string text;
    int depth;  // the least limit the text stays within
  };
  // The third text opens a dictionary, a list, a dictionary and a list, so its depth is 4.
  // Brackets inside strings do not count, even after an escaped quote or in a string left open,
  // and closing brackets lower the level again: [[]][[]] is 2.
  const std::vector<Case> cases = {
      {"1", 0},
      {"[]", 1},
      {R"({"a":[{"b":[]}]})", 4},
      {R"(["[[[[", "\"[[[", "\\"])", 1},
      {R"({"k\"{{":{}})", 2},
      {"[[]][[]]", 2},
      {R"(["unterminated [[[)", 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(JsonText::nestsDeeperThan(c.text, c.depth)) << c.text;
    // One less than the depth must be refused, which pins the exact value; 0 has no lower limit to
    // try.
    EXPECT_TRUE(c.depth == 0 || JsonText::nestsDeeperThan(c.text, c.depth - 1)) << c.text;
  }
}

TEST(JsonTextTest, TextsNestedPastTheLimitAreRefused) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JsonText::parse(nested(JsonText::kMaxDepth)).is_array());
  EXPECT_TRUE(JsonText::parse(nested(JsonText::kMaxDepth + 1)).is_discarded());
  EXPECT_TRUE(JsonText::parse("{broken").is_discarded());
  EXPECT_EQ(JsonText::parse(R"({"a":[1,"]"]})"), nlohmann::json({{"a", {1, "]"}}}));
}
