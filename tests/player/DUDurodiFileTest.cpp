/*
 * Checks how media addresses turn into cache file names, which addresses count as cacheable kinds,
 * and how a temp file is written, read by offset and put into the cache. The tests do not depend
 * on each other, and the one that writes files does so in a temporary home.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Crypto.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiFile.h"

using platform::Crypto;

namespace {

struct NameCase {
  const char* url;
  std::string expected;
};

TEST(DUDurodiFileTest, MediaFileNamesAreADigestOfFoldersAndStemWithASafeExtension) {
  platform::testing::TestHome home;
  // The host, a definition part such as .f30, the query and the fragment do not affect the name,
  // so the first two addresses share one; the folder does, so /w/ differs from /v/. An extension
  // that is too long, or that holds a slash once %2F is decoded, becomes .media, which keeps the
  // name a single path component.
  const std::vector<NameCase> cases = {
      {"https://cdn.example/v/abc.f30.mp4", Crypto::md5Hex("/v/abc") + ".mp4"},
      {"http://other.host/v/abc.f20.mp4?t=1#x", Crypto::md5Hex("/v/abc") + ".mp4"},
      {"https://cdn.example/w/abc.f30.mp4", Crypto::md5Hex("/w/abc") + ".mp4"},
      {"https://cdn.example/audio/song.mp3", Crypto::md5Hex("/audio/song") + ".mp3"},
      {"https://cdn.example/plain", Crypto::md5Hex("/plain") + ".plain"},
      {"https://cdn.example/a/x.verylongext", Crypto::md5Hex("/a/x") + ".media"},
      {"https://cdn.example/a/x.m%2F..", Crypto::md5Hex("/a/x") + ".media"},
      {"https://cdn.example/a/..%2F..%2Fetc", Crypto::md5Hex("/a/") + ".media"},
      {"https://cdn.example/", Crypto::md5Hex("/") + ".media"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aa_fileNameWithURL(c.url), c.expected) << c.url;
    EXPECT_EQ(aa_fileNameWithURL(c.url).find('/'), std::string::npos) << c.url;
  }
}

TEST(DUDurodiFileTest, OnlyTheHighestDefinitionAndMp3AreCachedKinds) {
  EXPECT_TRUE(isHighLevelMediaWithURL("https://h/v/abc.f30.mp4"));
  EXPECT_TRUE(isHighLevelMediaWithURL("https://h/a/song.mp3"));
  EXPECT_FALSE(isHighLevelMediaWithURL("https://h/v/abc.f20.mp4"));
  // The mp3 ending stands in the query, which does not count; the path decides.
  EXPECT_FALSE(isHighLevelMediaWithURL("https://h/v/abc.f20.mp4?name=x.mp3"));
}

TEST(DUDurodiFileTest, TempFilesAreReadBackByOffsetAndCachedWhole) {
  platform::testing::TestHome home;
  const auto temp = aa_tempFilePathWithURL("https://h/a/song.mp3", 7);
  EXPECT_EQ(temp.parent_path(), home.path() / "tmp");
  ASSERT_TRUE(aa_createTempFile(temp));
  ASSERT_TRUE(aa_writeTempFileData("hello ", temp));
  ASSERT_TRUE(aa_writeTempFileData("world", temp));
  // Writes append, so the file holds 11 bytes. A read that runs past the end returns what is
  // there, and one that starts past it returns an empty string.
  EXPECT_EQ(aa_readTempFileData(6, 100, temp), "world");
  EXPECT_EQ(aa_readTempFileData(0, 5, temp), "hello");
  EXPECT_EQ(aa_readTempFileData(50, 5, temp), "");

  EXPECT_FALSE(aa_cacheFileExistsWithURL(std::string("https://h/a/song.mp3")));
  ASSERT_TRUE(aa_cacheTempFile(temp, aa_fileNameWithURL("https://h/a/song.mp3")));
  const auto cached = aa_cacheFileExistsWithURL(std::string("https://h/a/song.mp3"));
  ASSERT_TRUE(cached);
  EXPECT_EQ(std::filesystem::path(*cached).parent_path(), aa_cacheFolderPath());
  EXPECT_EQ(aa_readTempFileData(0, 100, *cached), "hello world");
  EXPECT_FALSE(aa_cacheFileExistsWithURL(std::nullopt));
}

}  // namespace
