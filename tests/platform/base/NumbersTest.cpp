/*
 * Checks how numbers from JSON, doubles and texts become C++ integers without overflow. The strict
 * conversions give no value when the input doesn't fit, while the clamped one always gives a
 * number in range. The last test follows the same rule through stored settings, where an unusable
 * number reads as 0.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/TestHome.h"

using nlohmann::json;
using platform::Numbers;

TEST(NumbersTest, WholeNumbersOnlyWithinTheirType) {
  EXPECT_EQ(Numbers::whole<long long>(json(42)), 42);
  // The fraction is cut toward zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(Numbers::whole<long long>(json(-7.9)), -7);
  // This fits because the limit is 2^63, about 9.223e18; 9.3e18 in the list below is already past
  // it.
  EXPECT_EQ(Numbers::whole<long long>(json(9.2e18)), 9200000000000000000LL);
  // The minimum is written as a subtraction because 9223372036854775808 doesn't fit a long long
  // before the minus sign applies.
  EXPECT_EQ(Numbers::whole<long long>(json(-9223372036854775807LL - 1)),
            std::numeric_limits<long long>::min());
  EXPECT_EQ(Numbers::whole<unsigned long>(json(18446744073709551615ULL)), 18446744073709551615ULL);
  // Texts and booleans are refused rather than converted. The last entry was readable as unsigned
  // long above but is too large for a signed type.
  const std::vector<json> unreadable = {
      json(1e300), json(-1e300),  json(9.3e18),  json("12"),
      json(true),  json(nullptr), json::array(), json(18446744073709551615ULL)};
  for (const auto& value : unreadable) {
    EXPECT_FALSE(Numbers::whole<long long>(value)) << value.dump();
  }
  EXPECT_FALSE(Numbers::whole<unsigned long>(json(-1)));
  EXPECT_FALSE(Numbers::whole<int>(json(3000000000LL)));
  EXPECT_FALSE(Numbers::whole<int>(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(Numbers::whole<int>(std::numeric_limits<double>::infinity()));
}

TEST(NumbersTest, ClampedWholeNumbersStayInTheirType) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr long kMax = std::numeric_limits<long>::max();
  constexpr long kMin = std::numeric_limits<long>::min();
  // Values beyond either end take the nearest limit. NaN is near neither, so it gives 0.
  const std::vector<std::pair<double, long>> cases = {{42.9, 42},
                                                      {-7.9, -7},
                                                      {1e300, kMax},
                                                      {-1e300, kMin},
                                                      {inf, kMax},
                                                      {-inf, kMin},
                                                      {std::numeric_limits<double>::quiet_NaN(), 0},
                                                      {9.3e18, kMax}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(Numbers::clampedWhole<long>(value), expected) << value;
  }
  EXPECT_EQ(Numbers::clampedWhole<int>(3e9), std::numeric_limits<int>::max());
  EXPECT_EQ(Numbers::clampedWhole<unsigned>(-5), 0U);
}

TEST(NumbersTest, TextsMustBeExactlyOneNumber) {
  EXPECT_EQ(Numbers::parseWhole<unsigned long>("17"), 17u);
  EXPECT_EQ(Numbers::parseWhole<long long>("-3"), -3);
  // "-1" fails here only because the target is unsigned, and twenty nines exceed 2^64 - 1, about
  // 1.8e19.
  for (const char* text : {"", "x", "1x", " 1", "-1", "99999999999999999999", "1e3", "0x10"}) {
    EXPECT_FALSE(Numbers::parseWhole<unsigned long>(text)) << text;
  }
  EXPECT_EQ(Numbers::finite(json(2.5)), 2.5);
  EXPECT_FALSE(Numbers::finite(json("2.5")));
}

TEST(NumbersTest, StoredSettingsOutOfRangeReadAsAbsentAndAreLogged) {
  platform::testing::TestHome home;
  {
    // The settings are written straight into the store's file. The enclosing block closes the
    // stream, so the text is on disk before the restart below.
    std::ofstream out(platform::UserDefaults::standard().file(), std::ios::trunc);
    out << R"({"syw.appCrashCount": 1e300, "low": -1e300, "long": "99999999999999999999",
              "big": 18446744073709551615, "lead": "12abc", "word": "abc", "ok": 3})";
  }
  std::vector<std::string> lines;
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  home.restart();
  auto& d = platform::UserDefaults::standard();
  EXPECT_EQ(d.integerForKey("syw.appCrashCount"), 0);
  EXPECT_EQ(d.integerForKey("low"), 0);
  EXPECT_EQ(d.integerForKey("long"), 0);
  EXPECT_EQ(d.integerForKey("big"), 0);
  // Stored texts are read more loosely than by parseWhole: leading digits count, so "12abc" gives
  // 12, and a text without them gives 0.
  EXPECT_EQ(d.integerForKey("lead"), 12);
  EXPECT_EQ(d.integerForKey("word"), 0);
  EXPECT_EQ(d.integerForKey("ok"), 3);
  // The value too large for an integer is still available in full as text.
  EXPECT_EQ(d.stringForKey("big"), "18446744073709551615");
  // The sink captures the local lines by reference, so it must be taken out before this test
  // returns.
  platform::Log::setSink(nullptr);
  // Four matches the out-of-range entries: "syw.appCrashCount", "low", "long" and "big".
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("syw.appCrashCount"), std::string::npos) << lines[0];
}
