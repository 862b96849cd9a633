/*
 * Checks the learning record's JSON mapping, its agreement with the diary record field by field,
 * and its trip through the archive. The diary record serves as the reference, so a change to the
 * keys or conversions of one has to be made in the other too.
 */
#include <gtest/gtest.h>

#include "platform/testing/TestHome.h"
#include "records/YQBabyLearningRecordModel.h"
#include "records/YQUserArticleModel.h"

using nlohmann::json;

namespace {

TEST(BabyLearningRecordTest, NumbersBecomeTextAndAbsentKeysStayEmpty) {
  auto record = YQBabyLearningRecordModel::fromJSON(
      json{{"content_id", "9"}, {"praise", 3}, {"is_open", 1}, {"content_type", 2}});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->content_id, "9");
  EXPECT_EQ(record->praise, "3");
  EXPECT_EQ(record->is_open, "1");
  EXPECT_EQ(record->content_type, "2");
  EXPECT_FALSE(record->title);
  EXPECT_FALSE(record->click);
  EXPECT_FALSE(record->month);
}

// The record reads a learning-record entry exactly as the diary record reads it.
TEST(BabyLearningRecordTest, HasTheDiaryRecordsKeysAndConversions) {
  const auto& mine = YQBabyLearningRecordModel::declaration().fields();
  const auto& diary = YQUserArticleModel::declaration().fields();
  ASSERT_EQ(mine.size(), diary.size());
  // Compared by position, so the order of the fields has to agree as well as their names.
  for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i].name(), diary[i].name());

  // Each key alone, as text and as a number: both records take or refuse it alike.
  for (const auto& field : diary) {
    for (const json& value : {json("t"), json(7)}) {
      const json entry{{field.name(), value}};
      auto a = YQBabyLearningRecordModel::fromJSON(entry);
      auto b = YQUserArticleModel::fromJSON(entry);
      // A refused value gives a null record, so both must refuse together, and the encoded fields
      // are compared only when both records were made.
      ASSERT_EQ(bool(a), bool(b)) << entry.dump();
      if (a) {
        EXPECT_EQ(a->encodeFields(), b->encodeFields()) << entry.dump();
      }
    }
  }
}

TEST(BabyLearningRecordTest, SurvivesArchiving) {
  platform::testing::TestHome home;
  auto record = YQBabyLearningRecordModel::fromJSON(json{{"content_id", "9"}, {"title", "书"}});
  ASSERT_TRUE(record);
  auto back = YQBabyLearningRecordModel::fromArchive(record->archivedData());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "书");
  EXPECT_EQ(back->content_id, "9");
}

}  // namespace
