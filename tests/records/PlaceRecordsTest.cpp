/*
 * Checks the province and city records, which pair an id that is converted to text with a name
 * that must already be text. Both types run through the same id cases, and then one or the other
 * goes through lists, archive, copy and equality. A wrong name refuses the record and any list
 * that holds it.
 */
#include <gtest/gtest.h>

#include "platform/testing/TestHome.h"
#include "records/YQCityModel.h"
#include "records/YQProvinceModel.h"

using nlohmann::json;

namespace {
class PlaceRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};
}  // namespace

TEST_F(PlaceRecordsTest, IdsBecomeTextsAndNamesStayAsSent) {
  struct Case {
    json id;
    const char* expected;
  };
  // A numeric and a textual id end up as the same kind of text, so 11 and "33" can be handled
  // alike. A null id becomes the text "(null)", while a missing one, as in bare below, stays
  // empty.
  const std::vector<Case> cases = {{11, "11"}, {"33", "33"}, {2.5, "2.5"}, {nullptr, "(null)"}};
  for (const auto& step : cases) {
    auto province =
        YQProvinceModel::fromJSON({{"province_id", step.id}, {"province_name", "浙江"}});
    ASSERT_TRUE(province) << step.id.dump();
    EXPECT_EQ(province->province_id, step.expected);
    EXPECT_EQ(province->province_name, "浙江");
    auto city = YQCityModel::fromJSON({{"city_id", step.id}, {"city_name", "杭州"}});
    ASSERT_TRUE(city) << step.id.dump();
    EXPECT_EQ(city->city_id, step.expected);
    EXPECT_EQ(city->city_name, "杭州");
  }
  auto bare = YQCityModel::fromJSON(json::object());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->city_id);
  EXPECT_FALSE(bare->city_name);
}

TEST_F(PlaceRecordsTest, ANameOfAnotherKindFailsTheRecordAndItsList) {
  std::string error;
  EXPECT_FALSE(YQProvinceModel::fromJSON({{"province_id", 1}, {"province_name", 5}}, &error));
  EXPECT_FALSE(error.empty());
  // The first city is valid, but the list as a whole is refused because of the second one's name.
  EXPECT_FALSE(YQCityModel::listFromJSON(json::array(
      {json{{"city_id", 1}, {"city_name", "杭州"}}, json{{"city_name", json::array()}}})));
  auto cities =
      YQCityModel::listFromJSON(json::array({json{{"city_id", 1}, {"city_name", "杭州"}}}));
  ASSERT_TRUE(cities);
  EXPECT_EQ(cities->size(), 1u);
}

TEST_F(PlaceRecordsTest, ArchiveCopyAndEquality) {
  auto province = YQProvinceModel::fromJSON({{"province_id", 33}, {"province_name", "浙江"}});
  ASSERT_TRUE(province);
  auto back = YQProvinceModel::fromArchive(province->archivedData());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(*province));
  auto copy = province->copy();
  EXPECT_TRUE(copy->isEqual(*province));
  copy->province_name = "江苏";
  EXPECT_FALSE(copy->isEqual(*province));

  auto city = YQCityModel::fromJSON({{"city_id", 3301}, {"city_name", "杭州"}});
  ASSERT_TRUE(city);
  // The same city is passed twice and comes back as two entries, so repeated records are not
  // merged.
  auto cities = YQCityModel::listFromArchive(YQCityModel::archivedData({city, city}));
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_TRUE(cities[1]->isEqual(*city));
  // Both records hold an id and a name, yet the archive of one type cannot be read as the other.
  EXPECT_FALSE(YQCityModel::fromArchive(province->archivedData()));
}
