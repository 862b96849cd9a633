/*
 * Exercises the loader that turns lyric text into timed lines, first from strings in memory, then
 * through a plain path, a file address and a fake HTTP service. The loaded models are flattened
 * into plain values, so one expectation can compare a whole file and print it when it differs. The
 * tables fix what malformed input becomes: a bad time counts as 0, and text or sources that cannot
 * be read give an empty list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "player/YQLRCLoader.h"

using platform::testing::FakeAnswer;

namespace {

struct Line {
  double time;
  std::string words;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.time << " '" << line.words << "'";
}

// A missing text turns into "<nil>", so it cannot pass for a line whose words are merely empty.
std::vector<Line> lines(const std::vector<std::shared_ptr<YQLRCModel>>& models) {
  std::vector<Line> out;
  for (const auto& m : models) out.push_back({m->seconds(), m->lrcString.value_or("<nil>")});
  return out;
}

std::vector<Line> parse(const std::string& text) {
  return lines(YQLRCLoader::sharedLoader().lrcFromText(text));
}

TEST(YQLRCLoaderTest, ReadsEachEntryOfAFile) {
  struct Case {
    std::string text;
    std::vector<Line> expected;
  };
  // Time pieces are read in base 60: "01:02:03" is 1*3600 + 2*60 + 3 = 3723, and "-1:30" is -60 +
  // 30 = -30. Two tags in a row give one line at the first time. A fourth piece, or a value that
  // overflows, makes the time 0 but keeps the words.
  const std::vector<Case> cases = {
      {"[00:12.34]Hello", {{12.34, "Hello"}}},
      {"[01:02:03]Hi", {{3723, "Hi"}}},
      {"[00:10.00][00:20.00]Hi", {{10, "Hi"}}},
      {"[ti:Song]", {{0, ""}}},
      {"", {}},
      {"\n\n", {}},
      {"Hello", {{0, "ello"}}},
      {"x", {{0, ""}}},
      {"[00:05]b\n[00:01]a", {{5, "b"}, {1, "a"}}},  // file order, not time order
      {"[00:01]a\r\n[00:02]b", {{1, "a"}, {2, "b"}}},
      {"[00:01]a\u2028[00:02]b\u0085[00:03]c", {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"【00:07]你好", {{7, "你好"}}},  // the opening character is dropped whole
      {"[00:01]a]b", {{1, "b"}}},       // the words follow the last "]"
      {"[1:2:3:4]x", {{0, "x"}}},
      {"[abc:xyz]x", {{0, "x"}}},
      {"[ 2:3.5abc]x", {{123.5, "x"}}},
      {"[-1:30]x", {{-30, "x"}}},
      {"[1e400:00]x", {{0, "x"}}},
      {"[1e308:1e308]x", {{0, "x"}}},
      {"[inf:00]x", {{0, "x"}}},
      {"[nan:00]x", {{0, "x"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.text), c.expected) << c.text;
  }
}

// One bad byte rejects the whole text, including the valid tag before it. The second text is 7
// bytes of tag plus the first 2 bytes of a three-byte character.
TEST(YQLRCLoaderTest, TextThatIsNotUtf8GivesNoLines) {
  EXPECT_TRUE(parse("[00:01]a\xff\xfe").empty());
  EXPECT_TRUE(parse(std::string("[00:01]\xe4\xbd", 9)).empty());
}

TEST(YQLRCLoaderTest, TimesAreAlwaysFinite) {
  for (const char* tag : {"00:12.34", "1:2:3", "", ":", "::", "a:b", "1e308:1e308",
                          "-1e308:-1e308:-1e308", "0x10:00", "99999999999999999999:0"}) {
    const double t = YQLRCLoader::sharedLoader().timeForString(tag);
    EXPECT_TRUE(std::isfinite(t)) << tag;
  }
  EXPECT_DOUBLE_EQ(YQLRCLoader::sharedLoader().timeForString("00:12.34"), 12.34);
  EXPECT_DOUBLE_EQ(YQLRCLoader::sharedLoader().timeForString("12.34"), 0) << "one piece";
}

class YQLRCLoaderFileTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  platform::testing::FakeService service;
};

TEST_F(YQLRCLoaderFileTest, ReadsLocalAndServedFiles) {
  const auto path = home.path() / "song.lrc";
  std::ofstream(path) << "[ti:Song]\n[00:01.50]One\n[00:03]Two\n";
  const std::vector<Line> expected = {{0, ""}, {1.5, "One"}, {3, "Two"}};
  auto& loader = YQLRCLoader::sharedLoader();
  EXPECT_EQ(lines(loader.lrcFromURL(path.string())), expected);
  EXPECT_EQ(lines(loader.lrcFromURL("file://" + path.string())), expected);

  // The route is a pattern, hence the escaped dot.
  service.on("GET", "/lrc/song\\.lrc", FakeAnswer::text("[ti:Song]\n[00:01.50]One\n[00:03]Two\n"));
  EXPECT_EQ(lines(loader.lrcFromURL(service.url("/lrc/song.lrc"))), expected);
}

TEST_F(YQLRCLoaderFileTest, WhatCannotBeReadGivesNoLines) {
  // The body is a valid lyric line on purpose: the 404 status has to reject it, not its content.
  service.on("GET", "/lrc/missing\\.lrc", FakeAnswer::text("[00:01]Not found", 404));
  auto& loader = YQLRCLoader::sharedLoader();
  for (const std::optional<std::string>& url :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{(home.path() / "none.lrc").string()},
        std::optional<std::string>{service.url("/lrc/missing.lrc")},
        std::optional<std::string>{"http://127.0.0.1:1/closed.lrc"}}) {
    EXPECT_TRUE(loader.lrcFromURL(url).empty()) << url.value_or("<nil>");
  }
}

}  // namespace
