/*
 * Checks that YQVersionModel::fromJSON keeps values as text: the number 2.1 becomes "2.1", 0
 * becomes "0", true becomes "1" and a JSON null becomes "(null)", while a missing key leaves its
 * field unset.
 */
#include <gtest/gtest.h>

#include "platform/testing/TestHome.h"
#include "records/YQVersionModel.h"

using nlohmann::json;

TEST(VersionRecordTest, EveryFieldIsTheTextFormOfItsValue) {
  platform::testing::TestHome home;
  auto latest = YQVersionModel::fromJSON(json::parse(R"({"version": 2.1, "is_force": 0})"));
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->version, "2.1");
  EXPECT_EQ(latest->is_force, "0");
  EXPECT_FALSE(latest->version_desc);

  auto nulls = YQVersionModel::fromJSON({{"version", "3.0"}, {"version_desc", nullptr}});
  EXPECT_EQ(nulls->version, "3.0");
  EXPECT_EQ(nulls->version_desc, "(null)");
  EXPECT_EQ(YQVersionModel::fromJSON({{"is_force", true}})->is_force, "1");
}
