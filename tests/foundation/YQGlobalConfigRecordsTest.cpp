/*
 * Checks how the signed-in user and the list of children are kept in the user defaults. Records
 * are built from JSON, saved through the static configuration calls and read back, often after a
 * simulated restart so that only persisted data can answer. The user and the children are stored
 * separately, and removing one must leave the other. The current child is not saved on its own but
 * found in the stored list by its selection mark.
 */
#include <gtest/gtest.h>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/TestHome.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"

using nlohmann::json;
using Babies = std::vector<std::shared_ptr<YQBabyModel>>;

namespace {
// Builds a child whose selection mark can have any JSON type. A discarded value stands for leaving
// the key out, which differs from passing null, where the key is present.
std::shared_ptr<YQBabyModel> baby(const std::string& id, const json& selected) {
  json object = {{"baby_id", id}, {"name", "宝宝" + id}, {"avatar", "https://a.cn/" + id}};
  if (!selected.is_discarded()) object["is_selected"] = selected;
  auto made = YQBabyModel::fromJSON(object);
  EXPECT_TRUE(made);
  return made;
}

// Lists the ids in stored order. A missing list and an empty one both give an empty result, so
// tests that care about the difference check the optional itself.
std::vector<std::string> ids(const std::optional<Babies>& babies) {
  std::vector<std::string> out;
  if (babies) {
    for (const auto& b : *babies) out.push_back(b->baby_id.value_or("nil"));
  }
  return out;
}
}  // namespace

class YQGlobalConfigRecordsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(YQGlobalConfigRecordsTest, UserIsArchivedAndSurvivesARestart) {
  EXPECT_FALSE(YQGlobalConfig::user());
  auto user = YQUserModel::fromJSON({{"user_id", "42"},
                                     {"user_name", "妈妈"},
                                     {"mobile_phone", "13912345678"},
                                     {"role", json::array({"parent", "columnist"})},
                                     {"alias", 12}});
  ASSERT_TRUE(user);
  YQGlobalConfig::saveUser(user);
  // Saving null is ignored and does not erase the user saved just before; removal has its own
  // call.
  YQGlobalConfig::saveUser(nullptr);
  home.restart();
  auto stored = YQGlobalConfig::user();
  ASSERT_TRUE(stored);
  // Compares pointers: the stored user is a new object decoded from the archive, not the one that
  // was saved. The numeric alias 12 comes back as the string "12".
  EXPECT_NE(stored, user);
  EXPECT_EQ(stored->user_name, "妈妈");
  EXPECT_EQ(stored->alias, "12");
  EXPECT_EQ(stored->roleDesc(), "parent,columnist");
  EXPECT_TRUE(platform::UserDefaults::standard().dataForKey("YQUserModel"));
}

TEST_F(YQGlobalConfigRecordsTest, RemoveUserLeavesTheChildren) {
  YQGlobalConfig::saveUserId("42");
  YQGlobalConfig::saveUser(YQUserModel::fromJSON({{"user_id", "42"}}));
  YQGlobalConfig::setBabies(Babies{baby("1", "1")});
  // Clears both the user record and the separately saved user id.
  YQGlobalConfig::removeUser();
  home.restart();
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQGlobalConfig::user());
  EXPECT_EQ(ids(YQGlobalConfig::getbabies()), std::vector<std::string>{"1"});
}

TEST_F(YQGlobalConfigRecordsTest, RemoveAllBabyLeavesTheUser) {
  YQGlobalConfig::saveUserId("42");
  YQGlobalConfig::saveUser(YQUserModel::fromJSON({{"user_id", "42"}}));
  YQGlobalConfig::setBabies(Babies{baby("1", "1")});
  // Plants a value under a separate key for the current child, to show that removing the children
  // clears this key along with the list.
  platform::UserDefaults::standard().setString("YQUserCurrentBaby", "old");
  YQGlobalConfig::removeAllBaby();
  home.restart();
  EXPECT_FALSE(YQGlobalConfig::getbabies());
  EXPECT_FALSE(YQGlobalConfig::getCurrentBaby());
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("YQUserCurrentBaby"));
  EXPECT_EQ(YQGlobalConfig::userId(), "42");
  EXPECT_TRUE(YQGlobalConfig::user());
}

TEST_F(YQGlobalConfigRecordsTest, CurrentBabyIsTheFirstMarkedOne) {
  const json kNoKey = json(json::value_t::discarded);
  struct Case {
    std::vector<std::pair<std::string, json>> children;
    std::optional<std::string> current;
  };
  // The string "1", the number 1 and true all count as marked, while "0", an empty string, null, a
  // missing key and " 1" with its space do not. When several are marked the first in list order
  // wins, so marks 0, 1, 1 select child 2.
  const std::vector<Case> cases = {
      {{{"1", "0"}, {"2", "1"}, {"3", "1"}}, "2"},
      {{{"1", 1}, {"2", true}}, "1"},
      {{{"1", true}}, "1"},
      {{{"1", "0"}, {"2", ""}}, std::nullopt},
      {{{"1", nullptr}}, std::nullopt},  // "(null)"
      {{{"1", kNoKey}}, std::nullopt},
      {{{"1", " 1"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    Babies babies;
    for (const auto& [id, selected] : c.children) babies.push_back(baby(id, selected));
    YQGlobalConfig::setBabies(babies);
    auto current = YQGlobalConfig::getCurrentBaby();
    EXPECT_EQ(current ? current->baby_id : std::nullopt, c.current);
  }
}

TEST_F(YQGlobalConfigRecordsTest, ListsKeepOrderAndNilIsIgnored) {
  EXPECT_FALSE(YQGlobalConfig::getbabies());
  YQGlobalConfig::setBabies(Babies{baby("3", "0"), baby("1", "1"), baby("2", "0")});
  // An absent list is ignored and keeps the earlier three children, whereas the empty list further
  // down does replace them and reads back as present but empty.
  YQGlobalConfig::setBabies(std::nullopt);
  home.restart();
  EXPECT_EQ(ids(YQGlobalConfig::getbabies()), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(YQGlobalConfig::getCurrentBaby()->baby_id, "1");

  YQGlobalConfig::setBabies(Babies{});
  auto empty = YQGlobalConfig::getbabies();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(YQGlobalConfig::getCurrentBaby());
}

TEST_F(YQGlobalConfigRecordsTest, ReadsAreFreshCopies) {
  YQGlobalConfig::setBabies(Babies{baby("1", "1")});
  auto first = YQGlobalConfig::getbabies();
  (*first)[0]->name = "changed";
  // Changing a returned child does not touch the store, so an edit lasts only if the list is set
  // again.
  EXPECT_EQ((*YQGlobalConfig::getbabies())[0]->name, "宝宝1");
}

TEST_F(YQGlobalConfigRecordsTest, DamagedArchivesReadAsNil) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setData("YQUserModel", "garbage");
  defaults.setData("YQUserBaby", "garbage");
  EXPECT_FALSE(YQGlobalConfig::user());
  EXPECT_FALSE(YQGlobalConfig::getbabies());
  EXPECT_FALSE(YQGlobalConfig::getCurrentBaby());
  // An archive of the other kind.
  defaults.setData("YQUserModel", YQBabyModel::fromJSON({{"baby_id", "1"}})->archivedData());
  defaults.setData("YQUserBaby", YQUserModel::fromJSON({{"user_id", "1"}})->archivedData());
  EXPECT_FALSE(YQGlobalConfig::user());
  EXPECT_FALSE(YQGlobalConfig::getbabies());
}
