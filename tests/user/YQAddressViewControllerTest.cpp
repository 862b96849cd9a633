/*
 * Checks a region picker that works in two steps: a picker made with 0 lists provinces, and
 * tapping one leads to a picker made with 1 that lists its cities. The lists come from a faked
 * service and are also kept in UserDefaults. Most answers are held back by 0.2 s, so a test can
 * read the rows drawn from the stored list first, then settle and read the rows of the reply.
 * Choosing a city posts a notification that carries both models and goes back to the screen that
 * opened the picker.
 */
#include <gtest/gtest.h>

#include "ProfileWorld.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "user/YQAddressViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

std::shared_ptr<YQProvinceModel> province(const std::string& id, const std::string& name) {
  return YQProvinceModel::fromJSON({{"province_id", id}, {"province_name", name}});
}

// The row count comes from the table, but the table may have no cell at hand for a row. Such a row
// is built by asking the picker directly, so the result has one text per row.
std::vector<std::string> rowTexts(YQAddressViewController& picker) {
  std::vector<std::string> out;
  auto table = picker.tableView();
  for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
    auto cell = table->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
    if (!cell) cell = picker.cellForRowAtIndexPath(*table, platform::IndexPath::forRow(row, 0));
    out.push_back(cell->textLabel()->text());
  }
  return out;
}

struct PickerWorld : ProfileWorld {
  PickerWorld() {
    // Ids are JSON numbers here while the models keep them as text: the 3 of 浙江 is expected back
    // as "3" after it has been stored.
    service.on("GET", "/account/v1/provinces",
               FakeAnswer::json(json::array({{{"province_id", 1}, {"province_name", "北京"}},
                                             {{"province_id", 3}, {"province_name", "浙江"}}}))
                   .after(0.2));
    service.on("GET", "/account/v1/provinces/3/cities",
               FakeAnswer::json(json::array({{{"city_id", 301}, {"city_name", "杭州"}},
                                             {{"city_id", 302}, {"city_name", "宁波"}}}))
                   .after(0.2));
  }
  void store(const char* key, const std::string& bytes) {
    platform::UserDefaults::standard().setData(key, bytes);
  }
  // Pushes a picker and lets it draw without waiting for its reply.
  std::shared_ptr<YQAddressViewController> open(std::shared_ptr<YQAddressViewController> picker) {
    nav->pushViewController(picker, false);
    driver.settle();
    return picker;
  }
};

TEST(YQAddressViewController, AStoredProvinceListShowsAtOnceThenTheReply) {
  PickerWorld world;
  // Province 9 does not occur in the reply, so the row text alone tells which of the two lists is
  // on screen.
  world.store(YQAddressViewController::kProvincesKey,
              YQProvinceModel::archivedData({province("9", "旧省")}));
  auto picker = world.open(std::make_shared<YQAddressViewController>(0));
  EXPECT_EQ(picker->title(), "地区");
  EXPECT_EQ(rowTexts(*picker), std::vector<std::string>({"旧省"}));
  world.settle();
  EXPECT_EQ(rowTexts(*picker), std::vector<std::string>({"北京", "浙江"}));
  auto cell = picker->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0));
  EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
  // The reply must also replace what was stored: two entries, with 旧省 gone.
  auto stored = YQProvinceModel::listFromArchive(
      *platform::UserDefaults::standard().dataForKey(YQAddressViewController::kProvincesKey));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1]->province_id, "3");
}

TEST(YQAddressViewController, TheStoredCityListShowsOnlyForItsOwnProvince) {
  PickerWorld world;
  world.service.on("GET", "/account/v1/provinces/1/cities",
                   FakeAnswer::json(json::array({{{"city_id", 101}, {"city_name", "北京"}}})));
  // The cities of 浙江 were stored last.
  auto first = world.open(std::make_shared<YQAddressViewController>(1));
  // This picker was pushed before it had a province, so its load is started by hand afterwards.
  // The later pickers get their province before the push and load by themselves.
  first->setProvince(province("3", "浙江"));
  first->loadAddress();
  world.settle();
  world.nav->popViewController(false);

  auto own = std::make_shared<YQAddressViewController>(1);
  own->setProvince(province("3", "浙江"));
  world.open(own);
  // The reply is still 0.2 s away, so these two rows can come from nowhere but the store.
  EXPECT_EQ(rowTexts(*own), std::vector<std::string>({"杭州", "宁波"}));
  world.settle();
  world.nav->popViewController(false);

  // The same answer again, now delayed: an immediate reply could fill the table before the check
  // for an empty list.
  world.service.on(
      "GET", "/account/v1/provinces/1/cities",
      FakeAnswer::json(json::array({{{"city_id", 101}, {"city_name", "北京"}}})).after(0.2));
  auto other = std::make_shared<YQAddressViewController>(1);
  other->setProvince(province("1", "北京"));
  world.open(other);
  EXPECT_TRUE(rowTexts(*other).empty()) << "no 浙江 city under 北京";
  world.settle();
  EXPECT_EQ(rowTexts(*other), std::vector<std::string>({"北京"}));
}

TEST(YQAddressViewController, ACityAnnouncesBothAndReturnsToTheOpenerInOneStep) {
  PickerWorld world;
  auto opener = std::make_shared<platform::ViewController>();
  world.push(opener);
  std::vector<json> posted;
  // The address of the vector serves as the observer's key, and the handler writes into that
  // local, so the observer has to be removed before the test returns.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQAddressViewController::kAddressSelectedNotification, &posted,
      [&](const platform::Notification& note) { posted.push_back(note.userInfo); });
  auto picker = std::make_shared<YQAddressViewController>(0);
  picker->setPopViewController(opener);
  world.push(picker);
  ASSERT_TRUE(world.driver.tap("浙江"));
  world.settle();
  auto cities = std::dynamic_pointer_cast<YQAddressViewController>(world.nav->topViewController());
  ASSERT_TRUE(cities);
  EXPECT_EQ(cities->progress(), 1);
  // The city picker was created by the province picker, which must hand its return target on.
  EXPECT_EQ(cities->popViewController(), opener);
  ASSERT_TRUE(world.driver.tap("宁波"));
  world.settle();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(YQAddressViewController::provinceOf(posted[0])->province_name, "浙江");
  EXPECT_EQ(YQAddressViewController::cityOf(posted[0])->city_id, "302");
  EXPECT_EQ(world.nav->topViewController(), opener);
  // Both pickers have left the stack together: the opener and the one screen beneath it remain.
  EXPECT_EQ(world.nav->viewControllers().size(), 2u);
  platform::NotificationCenter::defaultCenter().removeObserversOf(&posted);
}

TEST(YQAddressViewController, AFailedLoadShowsAndStoresAnEmptyList) {
  PickerWorld world;
  // An object where a list is expected: the request is answered, yet no province can be read from
  // it.
  world.service.on("GET", "/account/v1/provinces", FakeAnswer::json({{"not", "a list"}}));
  world.store(YQAddressViewController::kProvincesKey,
              YQProvinceModel::archivedData({province("9", "旧省")}));
  auto picker = world.open(std::make_shared<YQAddressViewController>(0));
  world.settle();
  EXPECT_TRUE(rowTexts(*picker).empty());
  // The key still holds an archive, one that decodes to no entries, so the old list cannot come
  // back the next time a picker opens.
  EXPECT_TRUE(YQProvinceModel::listFromArchive(*platform::UserDefaults::standard().dataForKey(
                                                   YQAddressViewController::kProvincesKey))
                  .empty());
}

}  // namespace
