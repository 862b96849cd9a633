/*
 * Checks the helpers of YQTool that need no window: tests of phone numbers, addresses and
 * passwords, text clean-up, query parsing, free space, and the measuring and clearing of cache
 * folders. The text checks are mostly tables of input and expected answer, with the edge of each
 * rule on both sides. The folder tests build small trees of real files, then look at the disk
 * again after each call. Free space is set on the shared device object, so the threshold can be
 * hit exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "foundation/YQTool.h"
#include "platform/base/Device.h"
#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;
using nlohmann::json;

// A new fixture is built for each test, so each one gets its own TestHome, which lives until the
// test has ended.
class YQToolTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(YQToolTest, MobileNumbers) {
  // The whole text must be eleven ASCII digits with an accepted start. The third digit matters as
  // well as the second: 155 passes and 154 does not. A leading space, a comma in third place and
  // full-width digits are refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"13912345678", true},
      {"15012345678", true},
      {"14712345678", true},
      {"17012345678", true},
      {"18812345678", true},
      {"15512345678", true},
      {"15412345678", false},
      {"12012345678", false},
      {"16012345678", false},
      {"19012345678", false},
      {"1391234567", false},
      {"139123456789", false},
      {"1391234567a", false},
      {"", false},
      {" 13912345678", false},
      {"15,12345678", false},
      {"１３９１２３４５６７８", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(YQTool::validMobile(text), valid) << text;
}

TEST_F(YQToolTest, EmailAddresses) {
  // The ending of the domain is limited in length: "cn" and "com" pass, while one letter or five
  // do not. Spaces are not trimmed before the check.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a@b.cn", true},       {"first.last+tag@mail.example.com", true},
      {"x_%y@z-1.org", true}, {"a@b.c", false},
      {"a@b.abcde", false},   {"@b.cn", false},
      {"a b@c.cn", false},    {"a@b.cn ", false},
      {"a@@b.cn", false},     {"", false},
      {"用户@b.cn", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(YQTool::validEmail(text), valid) << text;
}

TEST_F(YQToolTest, Passwords) {
  // Both limits are inclusive: 6 and 20 characters pass, 5 and 21 do not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"12345", false},
      {"123456", true},
      {std::string(20, 'a'), true},
      {std::string(21, 'a'), false},
      {"密码密码密码", true},  // six characters, not six bytes
      {"pass word!", true},
      {"", false},
      {"abc\ndef", false},  // "." does not take a line break
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(YQTool::validPassword(text), valid) << text;
}

TEST_F(YQToolTest, EmptyTrimAndMask) {
  EXPECT_TRUE(YQTool::isEmptyString("   \n"));
  EXPECT_TRUE(YQTool::isEmptyString(std::optional<std::string>()));
  EXPECT_TRUE(YQTool::isEmptyString(json(nullptr)));
  // The ideographic space U+3000 counts as white space, for this check and for trimString() below.
  EXPECT_TRUE(YQTool::isEmptyString(json("\t\u3000")));
  EXPECT_FALSE(YQTool::isEmptyString("0"));
  // A JSON number is not empty, even when it is 0; a JSON null is.
  EXPECT_FALSE(YQTool::isEmptyString(json(0)));
  EXPECT_EQ(YQTool::trimString(std::string(" \n 你好 world \u3000\r\n")), "你好 world");
  // Missing text stays missing, here and in md5() below, and does not turn into empty text.
  EXPECT_EQ(YQTool::trimString(std::nullopt), std::nullopt);
  EXPECT_EQ(YQTool::hideMobile("13912345678"), "139****5678");
  // Masking applies just to numbers that validMobile() accepts. Ten digits or a 154 number come
  // back unchanged.
  EXPECT_EQ(YQTool::hideMobile("1391234567"), "1391234567");
  EXPECT_EQ(YQTool::hideMobile("15412345678"), "15412345678");
  EXPECT_EQ(YQTool::md5(std::string("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(YQTool::md5(std::string("中文")), "a7bac2239fcdcb3a067903d8077c4a07");
  EXPECT_EQ(YQTool::md5(std::nullopt), std::nullopt);
}

TEST_F(YQToolTest, QueryParsing) {
  using Params = std::map<std::string, std::string>;
  struct Case {
    std::optional<std::string> query;
    std::optional<Params> expected;
  };
  // Blank or missing text gives no map, while a word without "=" gives an empty one. The last of
  // two equal keys wins, and "a=b=c" keeps what follows the last "=". Splitting comes before
  // percent decoding, so the "=" hidden in redirect_url stays within its value. A plus sign is not
  // turned into a space, and a broken escape such as %zz is kept as it stands.
  const std::vector<Case> cases = {
      {"w=300&h=200", Params{{"w", "300"}, {"h", "200"}}},
      {"word", Params{}},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {std::nullopt, std::nullopt},
      {"a=1&a=2", Params{{"a", "2"}}},
      {"a=b=c", Params{{"a", "c"}}},
      {"name=%E4%B8%AD%20x+y&empty=", Params{{"name", "中 x+y"}, {"empty", ""}}},
      {"bad=%zz&ok=1", Params{{"bad", "%zz"}, {"ok", "1"}}},
      {"redirect_url=https%3A%2F%2Fa.cn%2Fp%3Fx%3D1&title=t",
       Params{{"redirect_url", "https://a.cn/p?x=1"}, {"title", "t"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YQTool::paramDictFromQueryString(c.query), c.expected) << c.query.value_or("nil");
  }
}

TEST_F(YQToolTest, ImageSizeFromAddress) {
  using Size = YQTool::Size;
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?w=300&h=200"), (Size{300, 200}));
  // The order of the two parameters does not matter, and the fragment after "#" is not read as
  // part of the width.
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?h=20.5&w=10#top"), (Size{10, 20.5}));
  // A missing parameter empties the whole size, but one that is present and unreadable counts as 0
  // and leaves the other alone, as the next line shows.
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?w=300"), Size{});
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?w=abc&h=2"), (Size{0, 2}));
  // Values no size can have read as none.
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?w=inf&h=nan"), Size{});
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png?w=1e999&h=-infinity"), Size{});
  EXPECT_EQ(YQTool::imageSizeFromURL("https://img.cn/a.png"), Size{});
  EXPECT_EQ(YQTool::imageSizeFromURL(""), Size{});
}

TEST_F(YQToolTest, FreeSpace) {
  // The real amount differs from machine to machine, so only its relation to the threshold is
  // checked until a fixed value is set.
  const auto free = YQTool::deviceFreeSpace();
  EXPECT_GE(free, 0);
  EXPECT_EQ(YQTool::isDeviceHasEnoughSpace(), free > 500);
  // The answer is in units of 1048576 bytes. Exactly 500 is not enough, because the comparison is
  // strict; 501 is.
  platform::Device::current().setFreeDiskSpace(500ULL * 1048576);
  EXPECT_EQ(YQTool::deviceFreeSpace(), 500);
  EXPECT_FALSE(YQTool::isDeviceHasEnoughSpace());
  platform::Device::current().setFreeDiskSpace(501ULL * 1048576);
  EXPECT_TRUE(YQTool::isDeviceHasEnoughSpace());
}

TEST_F(YQToolTest, CacheSizeAndClearingOfARealFolder) {
  const fs::path cache = platform::Folders::caches() / "images";
  fs::create_directories(cache / "deep" / "deeper");
  auto write = [](const fs::path& file, std::size_t bytes) {
    // The temporary stream is destroyed at the end of the statement, so the file is closed at its
    // full size before anything measures it.
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
  };
  write(cache / "a.bin", 1024 * 1024);
  write(cache / "deep" / "b.bin", 512 * 1024);
  write(cache / "deep" / "deeper" / "c.bin", 512 * 1024);
  // These two files would add 5 to the result if they counted. Without them the sum is 1 + 0.5 +
  // 0.5 = 2.0, which also shows that nested folders are included.
  write(cache / ".DS_Store", 4 * 1024 * 1024);
  write(cache / "deep" / ".DSX", 1024 * 1024);
  EXPECT_DOUBLE_EQ(YQTool::getCacheSizeWithFilePath(cache), 2.0);
  EXPECT_DOUBLE_EQ(YQTool::getCacheSizeWithFilePath(cache / "missing"), 0.0);
  // Only the file's own name counts, not the folders above it.
  const fs::path noted = platform::Folders::caches() / "x.DSnotes";
  fs::create_directories(noted);
  write(noted / "d.bin", 1024 * 1024);
  EXPECT_DOUBLE_EQ(YQTool::getCacheSizeWithFilePath(noted), 1.0);

  // Clearing removes what is in the folder and keeps the folder itself. An empty or missing folder
  // counts as success too, so a repeated call does no harm.
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(cache));
  EXPECT_TRUE(fs::exists(cache));
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_DOUBLE_EQ(YQTool::getCacheSizeWithFilePath(cache), 0.0);
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(cache));
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(cache / "missing"));
}

TEST_F(YQToolTest, ClearingLeavesTheFilesStillInUse) {
  const fs::path temporary = platform::Folders::temporary();
  fs::create_directories(temporary / "downloads");
  std::ofstream(temporary / "done.tmp") << "x";
  std::ofstream(temporary / "downloads" / "running.tmp") << "x";
  std::ofstream(temporary / "downloads" / "old.tmp") << "x";
  // A held file survives the clearing along with the folder it lies in, while its neighbour
  // old.tmp goes. The call still answers true, so a file in use is not reported as a failure.
  platform::TemporaryFiles::shared().hold(temporary / "downloads" / "running.tmp");
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(temporary));
  EXPECT_FALSE(fs::exists(temporary / "done.tmp"));
  EXPECT_FALSE(fs::exists(temporary / "downloads" / "old.tmp"));
  EXPECT_TRUE(fs::exists(temporary / "downloads" / "running.tmp"));
  // Once released, the file is removed by the next clearing, and this time the downloads folder
  // goes with it.
  platform::TemporaryFiles::shared().release(temporary / "downloads" / "running.tmp");
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(temporary));
  EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(YQToolTest, ClearingReportsAnItemThatCannotBeRemoved) {
  if (::geteuid() == 0) GTEST_SKIP() << "root removes anything";
  const fs::path cache = platform::Folders::caches() / "locked";
  fs::create_directories(cache / "sealed");
  std::ofstream(cache / "sealed" / "f") << "x";
  ::chmod((cache / "sealed").c_str(), 0500);
  // Removing f needs write permission on its folder, which mode 0500 takes away. EXPECT is used
  // rather than ASSERT so that the permission is given back below even when this check fails;
  // otherwise the folder would stay locked.
  EXPECT_FALSE(YQTool::clearCacheWithFilePath(cache));
  ::chmod((cache / "sealed").c_str(), 0700);
}
