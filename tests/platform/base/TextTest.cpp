/*
 * Checks the text helpers and the date helpers. The text tests call functions whose result depends
 * on their arguments alone. The date tests also depend on a time zone and a current time that are
 * set through static calls, so the fixture and the test that changes the time put them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include "platform/base/Dates.h"
#include "platform/base/Text.h"
#include "platform/testing/TestHome.h"

using platform::Dates;
using platform::Text;

TEST(TextTest, DescribeGivesThePlatformTextForm) {
  nlohmann::json answer{{"int", 12},     {"real", 2.5}, {"yes", true},    {"no", false},
                        {"text", "abc"}, {"neg", -3},   {"null", nullptr}};
  EXPECT_EQ(Text::describe(answer, "int"), "12");
  EXPECT_EQ(Text::describe(answer, "real"), "2.5");
  // Booleans become 1 and 0, not words.
  EXPECT_EQ(Text::describe(answer, "yes"), "1");
  EXPECT_EQ(Text::describe(answer, "no"), "0");
  EXPECT_EQ(Text::describe(answer, "text"), "abc");
  EXPECT_EQ(Text::describe(answer, "neg"), "-3");
  EXPECT_EQ(Text::describe(answer, "null"), "(null)");
  EXPECT_EQ(Text::describe(answer, "missing"), "(null)");
  // Looking up a key in something that isn't an object gives the null text instead of an
  // exception.
  EXPECT_EQ(Text::describe(nlohmann::json::array(), "x"), "(null)");
  EXPECT_EQ(Text::describe(nlohmann::json(100.0)), "100");
}

TEST(TextTest, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(Text::format("syw/%@/babies/%@", {"v2", "7"}), "syw/v2/babies/7");
  // A doubled percent sign becomes one and uses up no argument.
  EXPECT_EQ(Text::format("100%% %@", {"x"}), "100% x");
  // A placeholder without an argument is filled with the null text, not left in place.
  EXPECT_EQ(Text::format("%@-%@", {"a"}), "a-(null)");
}

TEST(TextTest, NumericComparisonComparesDigitRunsByValue) {
  // Digit runs compare as numbers: 1.10 is above 1.9 because 10 is above 9, and 007 equals 7
  // because leading zeros carry no value. When one text is the start of the other, the longer one
  // is greater.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"1.10", "1.9", 1},  {"1.9", "1.10", -1}, {"2.0", "2.0", 0}, {"10", "9", 1},
               {"1.0.1", "1.0", 1}, {"v3", "v12", -1},   {"007", "7", 0},   {"", "1", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(Text::compareNumeric(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(TextTest, WholeMatchNeedsTheWholeText) {
  const std::string mobile = "^1[0-9]{10}$";
  EXPECT_TRUE(Text::wholeMatch("13800000000", mobile));
  // The pattern takes a 1 and ten more digits, 11 in all; this text has 12.
  EXPECT_FALSE(Text::wholeMatch("138000000001", mobile));
  EXPECT_TRUE(Text::wholeMatch("abc", "[a-c]+"));
  // The pattern has no anchors and would match the first three letters, but a partial match
  // doesn't count.
  EXPECT_FALSE(Text::wholeMatch("abcd", "[a-c]+"));
  EXPECT_TRUE(Text::wholeMatch("中文", "\\p{Han}+"));
  // A malformed pattern counts as no match and doesn't throw.
  EXPECT_FALSE(Text::wholeMatch("x", "[unclosed"));
}

TEST(TextTest, Utf16LengthCountsLikeThePlatform) {
  EXPECT_EQ(Text::utf16Length("abc"), 3u);
  EXPECT_EQ(Text::utf16Length("中文"), 2u);
  // The character lies beyond U+FFFF, so UTF-16 needs a surrogate pair for it.
  EXPECT_EQ(Text::utf16Length("😀"), 2u);
  EXPECT_EQ(Text::trim("  a b \n"), "a b");
}

class DatesTest : public ::testing::Test {
 protected:
  // Pins the zone so that the expected days don't depend on the machine running the test.
  void SetUp() override { Dates::setTimeZone("Asia/Shanghai"); }
  void TearDown() override { Dates::setTimeZone(""); }
  platform::testing::TestHome home;
};

TEST_F(DatesTest, FormatsAndParsesByPatternInTheDeviceZone) {
  // 2026-12-14 00:30 in Shanghai is 2026-12-13 16:30 UTC.
  const double t = 1797180600;
  EXPECT_EQ(Dates::format(t, "yyyy-MM-dd"), "2026-12-14");
  EXPECT_EQ(Dates::format(t, "yy-MM-dd"), "26-12-14");
  EXPECT_EQ(Dates::format(t, "yyyyMM"), "202612");
  auto parsed = Dates::parse("2026-12-14", "yyyy-MM-dd");
  ASSERT_TRUE(parsed);
  // Fields absent from the pattern start at zero, so a bare day parses to its local midnight.
  EXPECT_EQ(Dates::format(*parsed, "yyyy-MM-dd HH:mm"), "2026-12-14 00:00");
  EXPECT_FALSE(Dates::parse("2026-13-40", "yyyy-MM-dd"));
  EXPECT_FALSE(Dates::parse("2026-12-14x", "yyyy-MM-dd"));
  EXPECT_FALSE(Dates::parse("", "yyyy-MM-dd"));
}

TEST_F(DatesTest, TodayAndYearsFollowTheSettableNow) {
  auto now = Dates::parse("2024-02-29", "yyyy-MM-dd");
  ASSERT_TRUE(now);
  // Now is 01:00 on 29 February. A minute after midnight is the same day, while a minute before it
  // is 23:59 on the 28th, although less than two hours away.
  Dates::setNow(*now + 3600);
  EXPECT_TRUE(Dates::isToday(*now + 60));
  EXPECT_FALSE(Dates::isToday(*now - 60));
  // 2025 has no 29 February, so the day falls back to the 28th; 2020 is a leap year and keeps it.
  EXPECT_EQ(Dates::format(Dates::addingYears(*now, 1), "yyyy-MM-dd"), "2025-02-28");
  EXPECT_EQ(Dates::format(Dates::addingYears(*now, -4), "yyyy-MM-dd"), "2020-02-29");
  Dates::setNow(std::nullopt);
}

TEST(TextTest, TheTextOfADeeplyNestedValueGrowsWithTheValueOnly) {
  nlohmann::json value = "leaf";
  // Each pass wraps the value in one more array, giving 400 levels.
  for (int i = 0; i < 400; ++i) value = nlohmann::json::array({value});
  // With four more spaces at every level, the indentation alone would reach about 638,000
  // characters. The limit of 112,000 below only holds if the indentation stops growing at some
  // depth.
  const auto text = platform::Text::describe(value);
  EXPECT_NE(text.find("leaf"), std::string::npos);
  // Two lines per level, each indented at most a fixed width.
  EXPECT_LT(text.size(), 400u * 2 * 140);
  const auto shallow =
      platform::Text::describe(nlohmann::json::array({nlohmann::json::array({1})}));
  EXPECT_EQ(shallow, "(\n    (\n        1\n    )\n)");
}

// Only the 26 ASCII capitals change, whatever the locale says of the other bytes.
TEST(TextTest, AsciiLowercasingChangesOnlyAsciiCapitals) {
  // Holds every byte value once, including NUL, so the size check also shows that nothing is cut
  // off at it.
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::string lowered = Text::asciiLowercased(every);
  ASSERT_EQ(lowered.size(), every.size());
  for (int byte = 0; byte < 256; ++byte) {
    const char expected =
        byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
    EXPECT_EQ(lowered[static_cast<std::size_t>(byte)], expected) << "byte " << byte;
  }
  // The last letter is made of bytes above 127, so it stays as it is even though it is a capital.
  EXPECT_EQ(Text::asciiLowercased("WWW.Syw.EXAMPLE/İ"), "www.syw.example/İ");
}
