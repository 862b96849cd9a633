/*
 * Feeds damaged text to three readers, the session journal, the resume data parser and the
 * Content-Range parser, and checks that bad numbers cost as little as possible. The journal and
 * the resume data keep each part that can be read and use a default for the rest, while a range
 * with one unreadable number is dropped whole. The fixture collects log lines, which the journal
 * test uses to require that damage is reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/net/DownloadTask.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SessionJournal.h"
#include "platform/testing/TestHome.h"

using platform::DownloadTask;

namespace {
class DamagedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  // The sink holds a bare pointer to the fixture, so it has to go before the fixture does; a later
  // log line would otherwise write to a destroyed vector.
  void TearDown() override { platform::Log::setSink(nullptr); }

  platform::testing::TestHome home;
  std::vector<std::string> lines;
};
}  // namespace

TEST_F(DamagedInputTest, AJournalWithBadNumbersKeepsWhatItCanRead) {
  const std::string resume = R"({"url":"http://127.0.0.1/a","file":"/tmp/a","bytes":3})";
  struct Case {
    std::string text;
    unsigned long last;
    std::size_t downloads;
  };
  // Dumping the resume text as JSON quotes and escapes it, so it sits in the journal as a string
  // and not as a nested object. In the last case the identifier 5 survives, while a key too large
  // for an identifier, a negative key and an entry that is not a string are each dropped.
  const std::vector<Case> cases = {
      {R"({"lastIdentifier":"x","downloads":{"7":)" + nlohmann::json(resume).dump() + "}}", 0, 1},
      {R"({"lastIdentifier":1e300,"downloads":{"x":"y"}})", 0, 0},
      {R"({"lastIdentifier":-4,"downloads":[1]})", 0, 0},
      {R"({"lastIdentifier":5,"downloads":{"99999999999999999999999":"y","-1":"z","8":3}})", 5, 0},
  };
  for (const auto& c : cases) {
    // The file name has to match the name given to the journal below, or the journal would find
    // nothing to read.
    const auto file = platform::Folders::caches() / "net-sessions" / "damaged.json";
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the journal opens it.
    std::ofstream(file, std::ios::trunc) << c.text;
    // Lines from the previous case would otherwise satisfy the check that this one was logged.
    lines.clear();
    platform::SessionJournal journal("damaged");
    EXPECT_EQ(journal.lastIdentifier(), c.last) << c.text;
    EXPECT_EQ(journal.downloads().size(), c.downloads) << c.text;
    EXPECT_FALSE(lines.empty()) << c.text;
  }
}

TEST_F(DamagedInputTest, ResumeDataWithBadNumbersFallsBackToTheDefaults) {
  struct Case {
    std::string text;
    double timeout;
    std::int64_t bytes;
  };
  const std::string start = R"({"url":"http://127.0.0.1/a","file":"/tmp/a")";
  // The shared start leaves its brace open for each case to close. 1e300 and 18446744073709551615
  // (2^64 - 1) do not fit a signed 64-bit count, so the bytes fall back to 0 while a good timeout
  // beside them, 12, is kept. The last case has sound values, which shows that the defaults are
  // not simply applied to everything.
  const std::vector<Case> cases = {
      {start + R"(,"timeout":"soon","bytes":"many"})", platform::HttpRequest::kDefaultTimeout, 0},
      {start + R"(,"timeout":12,"bytes":1e300})", 12, 0},
      {start + R"(,"timeout":-1,"bytes":-5})", platform::HttpRequest::kDefaultTimeout, 0},
      {start + R"(,"timeout":[1],"bytes":18446744073709551615})",
       platform::HttpRequest::kDefaultTimeout, 0},
      {start + R"(,"timeout":30.5,"bytes":4096})", 30.5, 4096},
  };
  for (const auto& c : cases) {
    auto point = DownloadTask::ResumePoint::parse(c.text);
    ASSERT_TRUE(point) << c.text;
    EXPECT_EQ(point->request.timeoutInterval, c.timeout) << c.text;
    EXPECT_EQ(point->bytes, c.bytes) << c.text;
  }
}

TEST_F(DamagedInputTest, AContentRangeTooLongToBeAPositionIsNoRange) {
  struct Case {
    std::string field;
    std::optional<std::int64_t> start, total;
  };
  // An unknown total, "*", still leaves a usable start of 10. A number past 64 bits in any of the
  // three places voids both results, even the readable start 0 in the fifth case.
  // 9223372036854775807 is the largest signed 64-bit value and must still be accepted, so the
  // limit is not off by one.
  const std::vector<Case> cases = {
      {"bytes 10-19/20", 10, 20},
      {"bytes 10-19/*", 10, std::nullopt},
      {"bytes 12345678901234567890-1/2", std::nullopt, std::nullopt},
      {"bytes 0-12345678901234567890/2", std::nullopt, std::nullopt},
      {"bytes 0-1/12345678901234567890", std::nullopt, std::nullopt},
      {"bytes 9223372036854775807-9223372036854775807/9223372036854775807", 9223372036854775807LL,
       9223372036854775807LL},
  };
  for (const auto& c : cases) {
    platform::HttpResponse response;
    response.headers.set("Content-Range", c.field);
    EXPECT_EQ(response.contentRangeStart(), c.start) << c.field;
    EXPECT_EQ(response.contentRangeTotal(), c.total) << c.field;
  }
}
