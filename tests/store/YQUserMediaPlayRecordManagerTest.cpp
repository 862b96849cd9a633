/*
 * Checks that a playback position is kept per child and per media file, and that incomplete input
 * stores nothing. Records go in and come out through the manager, while rows() looks at the table
 * directly to see what was really written. A row's key is the hashed base name of the address
 * followed by the child's id, so two children never share a position for the same file.
 */
#include <gtest/gtest.h>

#include "foundation/YQDBManager.h"
#include "foundation/YQTool.h"
#include "platform/testing/TestHome.h"
#include "store/YQUserMediaPlayRecordManager.h"

namespace {
std::shared_ptr<YQUserMediaPlayRecord> position(std::optional<std::string> child,
                                                std::optional<std::string> url, double seconds) {
  auto record = std::make_shared<YQUserMediaPlayRecord>();
  record->user_id = std::move(child);
  record->resource_url = std::move(url);
  record->seekTime = seconds;
  return record;
}
}  // namespace

class YQUserMediaPlayRecordManagerTest : public ::testing::Test {
 protected:
  // Asks the database directly by key, so a second row left by a repeated save would show as 2. An
  // unsuccessful lookup falls back to an empty list and counts as 0.
  size_t rows(const std::string& key) {
    return YQDBManager::manager()
        .objectForKey(key, YQUserMediaPlayRecordManager::kTable)
        .valueOrEvenIfUnknown({})
        .size();
  }

  // Members are built in this order, so the test home is in place before the database manager is
  // first asked for.
  platform::testing::TestHome home;
  YQUserMediaPlayRecordManager positions{YQDBManager::manager()};
};

TEST_F(YQUserMediaPlayRecordManagerTest, BaseNameIsTheLastPartUpToItsFirstDot) {
  // In the first case the last path part is "lesson1.f30.mp4". Cutting at its first dot gives
  // "lesson1", where cutting at the last would keep "lesson1.f30" and tie the position to one
  // definition.
  const struct {
    const char* url;
    const char* baseName;
  } cases[] = {
      {"http://v.example/course/lesson1.f30.mp4", "lesson1"},
      {"https://cdn/a/b/lesson1", "lesson1"},
      {"http://v.example/dir/", ""},
      {"plain.mp3", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(YQUserMediaPlayRecordManager::getResourceIdWithResourceURL(c.url),
              *YQTool::md5(std::string(c.baseName)));
  }
}

TEST_F(YQUserMediaPlayRecordManagerTest, SavingAgainReplacesThePositionOfThatChildOnly) {
  const std::string url = "http://v.example/course/lesson1.f30.mp4";
  positions.addMediaRecord(position("b1", url, 12.5));
  positions.addMediaRecord(position("b1", url, 40));
  positions.addMediaRecord(position("b2", url, 7));

  const std::string id = YQUserMediaPlayRecordManager::getResourceIdWithResourceURL(url);
  EXPECT_EQ(rows(id + "b1"), 1u);
  EXPECT_EQ(rows(id + "b2"), 1u);
  EXPECT_EQ(positions.getSeekTimeWithUserId("b1", url), 40);
  EXPECT_EQ(positions.getSeekTimeWithUserId("b2", url), 7);
  auto stored = positions.recordWithUserId("b1", url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->resource_id, id);
  EXPECT_EQ(stored->resource_url, url);

  // Another definition on another host is the same file for the position.
  EXPECT_EQ(positions.getSeekTimeWithUserId("b1", "https://other.host/x/lesson1.f20.mp4"), 40);

  positions.removeWithUserId("b1", url);
  // Zero also stands for "nothing stored", so a removed position reads the same as one at the
  // start.
  EXPECT_EQ(positions.getSeekTimeWithUserId("b1", url), 0);
  EXPECT_EQ(positions.getSeekTimeWithUserId("b2", url), 7);
}

TEST_F(YQUserMediaPlayRecordManagerTest, NothingIsSavedWithoutChildOrAddressAndUnknownReadsZero) {
  positions.addMediaRecord(position(std::nullopt, "http://v/a.mp4", 5));
  positions.addMediaRecord(position("b1", std::nullopt, 5));
  positions.addMediaRecord(nullptr);
  // The table is expected to be absent, not just empty: none of the three rejected calls got as
  // far as a write.
  EXPECT_TRUE(
      YQDBManager::manager().objectsAtTable(YQUserMediaPlayRecordManager::kTable).isAbsent());
  EXPECT_EQ(positions.getSeekTimeWithUserId("b1", "http://v/a.mp4"), 0);
  EXPECT_EQ(positions.getSeekTimeWithUserId(std::nullopt, "http://v/a.mp4"), 0);
  EXPECT_FALSE(positions.recordWithUserId("b1", std::nullopt));
}
