// What the bookshelf relies on of its book record beyond the record tests: members mapped by
// the same rules as their group, and a stored list of groups read back whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/YQDBManager.h"
#include "platform/testing/TestHome.h"
#include "records/YQBookOfBookshelfModel.h"

using nlohmann::json;

// The flags come as numbers and as text on purpose: "1", 1 and 2 read as true, "0" and 0 as false,
// and the number 71 becomes the text "71".
TEST(BookRecordTest, MembersOfAGroupAreMappedByTheSameRules) {
  platform::testing::TestHome home;
  auto group = YQBookOfBookshelfModel::fromJSON(json::parse(R"({
      "goods_id": 7, "bookname": "Bear 合集", "is_group": "1",
      "books": [{"shelf_id": 71, "is_added": 1, "is_audio": "0", "is_video": 2},
                {"goods_id": "72", "is_group": 0, "books": {"goods_id": 1}},
                {"bookname": "No id"}]})"));
  ASSERT_TRUE(group);
  // The member without an id still counts, and the indexes below need all three.
  ASSERT_EQ(group->books.size(), 3u);
  const auto& first = group->books[0];
  EXPECT_EQ(first->shelf_id, "71");
  EXPECT_EQ(first->is_added, "1");
  EXPECT_FALSE(first->is_audio);
  EXPECT_TRUE(first->is_video);
  EXPECT_FALSE(group->books[1]->is_group);
  // This member says it is no group, so the "books" it carries yields no members.
  EXPECT_TRUE(group->books[1]->books.empty());
  EXPECT_FALSE(group->books[2]->goods_id);
}

TEST(BookRecordTest, AStoredShelfOfGroupsReadsBackWhole) {
  platform::testing::TestHome home;
  // One single book and one group with a member, so the stored list has to keep both shapes and
  // their order.
  std::vector<std::shared_ptr<YQBookOfBookshelfModel>> shelf{
      YQBookOfBookshelfModel::fromJSON({{"goods_id", "1"}, {"bookname", "Single"}}),
      YQBookOfBookshelfModel::fromJSON(
          {{"goods_id", "2"},
           {"is_group", 1},
           {"books", {{{"goods_id", "21"}, {"bookshelf_img", "http://h/c.png?w=3&h=4"}}}}})};
  auto& store = YQDBManager::manager();
  ASSERT_TRUE(store.insertObject(YQDBObject(shelf), "YQBookList", "YQBookshelfViewController"));
  auto rows =
      store.objectForKey("YQBookList", "YQBookshelfViewController").valueOrEvenIfUnknown({});
  // The whole shelf goes in as one object under one key, so one row comes back and both books are
  // inside it.
  ASSERT_EQ(rows.size(), 1u);
  auto back = rows.front().records<YQBookOfBookshelfModel>();
  ASSERT_EQ(back.size(), 2u);
  // The pointers are dereferenced to compare the records; the pointers themselves would differ
  // after reading.
  EXPECT_EQ(*back[0], *shelf[0]);
  EXPECT_EQ(*back[1], *shelf[1]);
  ASSERT_EQ(back[1]->books.size(), 1u);
  // The cover address has to keep its query part, with the "?" and "&", through storage.
  EXPECT_EQ(back[1]->books[0]->bookshelf_img, "http://h/c.png?w=3&h=4");
}
