/*
 * Feeds hand-written service answers to the friend, message, columnist, favourite and homepage
 * records and checks what each field holds afterwards. Most tests follow one path: a JSON object
 * goes through fromJSON, which returns nothing when a value has an unacceptable type, and the
 * fields are then read from the resulting record. Other tests compare records for equality or send
 * them through an archive and back. The rules differ between records, so a number may become text
 * in one and fail the whole mapping in another.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/YQAuthorModel.h"
#include "records/YQFavoriteModel.h"
#include "records/YQFriendModel.h"
#include "records/YQMessageModel.h"
#include "records/YQUserHomePageModel.h"

using nlohmann::json;

namespace {

class CommunityRecordsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this member is created before the
  // test body runs and destroyed after it.
  platform::testing::TestHome home;
};

// Shared base answer that maps cleanly. It is const, so a test that needs a different value copies
// it and overwrites one key. Numbers and texts are mixed on purpose: age, friend_status and
// is_columnist arrive as numbers here but are expected as text.
const json kFriend = {{"user_id", "5"},
                      {"following_id", "7"},
                      {"follower_id", "5"},
                      {"user_name", "小明妈妈"},
                      {"avatar", "https://img.example/a.png"},
                      {"signature", "爱读书"},
                      {"age", 4},
                      {"friend_status", 3},
                      {"create_at", 1500000000},
                      {"is_columnist", 0},
                      {"store_id", "s1"}};

}  // namespace

TEST_F(CommunityRecordsTest, FriendWithTextFormsAndItsTime) {
  auto friendModel = YQFriendModel::fromJSON(kFriend);
  ASSERT_TRUE(friendModel);
  EXPECT_EQ(friendModel->following_id, "7");
  EXPECT_EQ(friendModel->user_name, "小明妈妈");
  EXPECT_EQ(friendModel->age, "4");
  EXPECT_EQ(friendModel->friend_status, "3");
  EXPECT_EQ(friendModel->is_columnist, "0");
  ASSERT_TRUE(friendModel->create_at);
  EXPECT_EQ(friendModel->create_at->secondsSince1970, 1500000000);
  // The base answer has no province key, and a missing key leaves the field empty without failing
  // the record.
  EXPECT_FALSE(friendModel->province);

  // One time value as sent, with the seconds expected from it; nullopt means that create_at must
  // stay empty.
  struct Case {
    json time;
    std::optional<double> seconds;
  };
  // A text holding digits is read as seconds, while null and an unreadable text give no time.
  // Unlike a wrong name type, none of these fails the friend.
  for (const auto& c : std::vector<Case>{
           {"1500000001", 1500000001}, {nullptr, std::nullopt}, {"soon", std::nullopt}}) {
    json object = kFriend;
    object["create_at"] = c.time;
    auto mapped = YQFriendModel::fromJSON(object);
    ASSERT_TRUE(mapped) << c.time;
    EXPECT_EQ(mapped->create_at.has_value(), c.seconds.has_value()) << c.time;
    // Guarded because dereferencing an empty optional is undefined behaviour.
    if (c.seconds) {
      EXPECT_EQ(mapped->create_at->secondsSince1970, *c.seconds);
    }
  }

  // A name that is no text fails the entry, and so the whole list.
  json badName = kFriend;
  // The first entry of the list is valid, so an empty result here shows that one bad entry
  // discards the good ones too, rather than being skipped.
  badName["user_name"] = 12;
  EXPECT_FALSE(YQFriendModel::listFromJSON(json::array({kFriend, badName})));
}

TEST_F(CommunityRecordsTest, FriendsAreTheSameByIdNameAndFollowedUser) {
  auto a = YQFriendModel::fromJSON(kFriend);
  auto b = a->copy();
  // Avatar and friend_status take no part in equality, so changing them on the copy must leave
  // both isEqual and the hash as they were. Records that are equal must hash alike, or hashed
  // lookups would miss them.
  b->avatar = "https://img.example/other.png";
  b->friend_status = "0";
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());

  // The followed user does count: with "8" against "7" the two differ although id and name still
  // match.
  b->following_id = "8";
  EXPECT_FALSE(a->isEqual(*b));

  // Without the identifying values a record equals itself, but not a copy holding the same empty
  // fields. Two blank friends are therefore never merged into one.
  auto empty = std::make_shared<YQFriendModel>();
  EXPECT_TRUE(empty->isEqual(*empty));
  EXPECT_FALSE(empty->isEqual(*empty->copy()));
}

TEST_F(CommunityRecordsTest, MessageFieldsComeFromTheServiceKeys) {
  // Several keys land in fields with other names, such as user_id in fromUserId and avatar in
  // fromUserAvatarUrl. The created_at text is kept as it came, here a word for yesterday, and is
  // not parsed into a time as it is for friends.
  auto message = YQMessageModel::fromJSON({{"message_id", "m1"},
                                           {"message_type", "2"},
                                           {"created_at", "昨天"},
                                           {"user_id", "5"},
                                           {"user_name", "小红"},
                                           {"avatar", "a.png"},
                                           {"avatar_thumb", "a_t.png"},
                                           {"to_user_id", "1001"},
                                           {"comment_id", "c7"},
                                           {"is_read", "0"},
                                           {"is_columnist", "1"},
                                           {"store_logo", "logo.png"}});
  ASSERT_TRUE(message);
  EXPECT_EQ(message->messageId, "m1");
  EXPECT_EQ(message->messageType, "2");
  EXPECT_EQ(message->create_at, "昨天");
  EXPECT_EQ(message->fromUserId, "5");
  EXPECT_EQ(message->fromUserName, "小红");
  EXPECT_EQ(message->fromUserAvatarUrl, "a.png");
  EXPECT_EQ(message->fromUserAvatarThumbUrl, "a_t.png");
  EXPECT_EQ(message->toUserId, "1001");
  EXPECT_EQ(message->commentId, "c7");
  EXPECT_EQ(message->isRead, "0");
  EXPECT_EQ(message->isColumnist, "1");
  EXPECT_EQ(message->store_logoUrl, "logo.png");

  // Taken as sent: a number where text is expected fails the message.
  EXPECT_FALSE(YQMessageModel::fromJSON({{"message_id", 7}}));
}

TEST_F(CommunityRecordsTest, ColumnistCountsAreWholeNumbers) {
  // One value as sent, with the whole number that both follow_count and friend_status must hold.
  struct Case {
    json value;
    double number;
  };
  // The fraction is cut rather than rounded, so 2.7 gives 2. Null counts as 0 and true as 1, and
  // the text "12" reads the same as the number.
  for (const auto& c : std::vector<Case>{{12, 12}, {"12", 12}, {2.7, 2}, {nullptr, 0}, {true, 1}}) {
    auto author = YQAuthorModel::fromJSON(
        {{"user_id", "u1"}, {"follow_count", c.value}, {"friend_status", c.value}});
    ASSERT_TRUE(author) << c.value;
    EXPECT_EQ(author->follow_count, c.number) << c.value;
    EXPECT_EQ(author->friend_status, c.number) << c.value;
  }
  // A missing key is not the same as null: null gave 0 above, while an absent follow_count leaves
  // the field empty.
  auto author = YQAuthorModel::fromJSON({{"user_name", "作者"}});
  ASSERT_TRUE(author);
  EXPECT_FALSE(author->follow_count);
}

TEST_F(CommunityRecordsTest, FavoriteIdsAreTexts) {
  auto favorite = YQFavoriteModel::fromJSON({{"collection_id", 31},
                                             {"content_id", 9},
                                             {"content_type", 2},
                                             {"created_at", 1500000000},
                                             {"title", "好饿的毛毛虫"},
                                             {"cover_thumb", "c.png"}});
  ASSERT_TRUE(favorite);
  EXPECT_EQ(favorite->collection_id, "31");
  EXPECT_EQ(favorite->content_id, "9");
  EXPECT_EQ(favorite->content_type, "2");
  EXPECT_EQ(favorite->created_at, "1500000000");
  EXPECT_EQ(favorite->title, "好饿的毛毛虫");

  // A null id turns into the literal text "(null)", so testing this field for emptiness does not
  // reveal a null id. The title has no such conversion, and a number there fails the record.
  EXPECT_EQ(YQFavoriteModel::fromJSON({{"collection_id", nullptr}})->collection_id, "(null)");
  EXPECT_FALSE(YQFavoriteModel::fromJSON({{"title", 3}}));
}

TEST_F(CommunityRecordsTest, HomepageFromTheProfileAndTheChildren) {
  // The profile fields sit inside userInfo, while friend_status and babyInfo are at the top level.
  // The record flattens both levels into one. babyInfo is a list holding one child.
  const json answer = {{"userInfo",
                        {{"user_id", "u1"},
                         {"user_name", "小明爸爸"},
                         {"is_columnist", 1},
                         {"avatar", "a.png"},
                         {"province", "浙江"},
                         {"city", "杭州"},
                         {"signature", "一起读"},
                         {"content_count", 12},
                         {"frient_count", 3},
                         {"follow_count", "40"}}},
                       {"friend_status", 1},
                       {"babyInfo", {{{"baby_id", "b1"}, {"name", "小明"}, {"sex", "男"}}}}};
  auto home = YQUserHomePageModel::fromJSON(answer);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->user_id, "u1");
  EXPECT_EQ(home->is_columnist, "1");
  EXPECT_EQ(home->city, "杭州");
  EXPECT_EQ(home->contentCount, "12");
  // The spelling frient_count is the key that the record reads, so correcting it in the answer
  // alone would leave this field empty.
  EXPECT_EQ(home->frientCount, "3");
  EXPECT_EQ(home->followCount, "40");
  EXPECT_EQ(home->friend_status, "1");
  ASSERT_EQ(home->babies.size(), 1u);
  EXPECT_EQ(home->babies[0]->name, "小明");
  // The child's sex arrives as a word and is stored as a code: "男" becomes "1".
  EXPECT_EQ(home->babies[0]->sex, "1");

  // Children that are no list, or one child that does not map, leave no children.
  std::vector<std::string> lines;
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink(
      [&lines](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  // The first value is a plain text, the second a list whose second child has a number as its
  // name. In both cases the homepage still maps, keeps its profile and ends up with no children at
  // all, not even the valid "b1".
  for (const json& babies : {json("none"), json::array({{{"baby_id", "b1"}}, {{"name", 5}}})}) {
    json other = answer;
    other["babyInfo"] = babies;
    auto mapped = YQUserHomePageModel::fromJSON(other);
    ASSERT_TRUE(mapped) << babies;
    EXPECT_TRUE(mapped->babies.empty()) << babies;
    EXPECT_EQ(mapped->user_id, "u1");
  }
  // The sink writes into a local vector by reference, so it is taken out before that vector goes
  // out of scope.
  platform::Log::setSink(nullptr);
  platform::Log::setDebugEnabled(false);
  // Both passes together produce a single line, and it names the child type.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("YQBabyModel"), std::string::npos) << lines[0];

  // Without a profile object the profile stays empty; a profile that is text fails.
  auto bare = YQUserHomePageModel::fromJSON({{"friend_status", 0}});
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->user_id);
  EXPECT_EQ(bare->friend_status, "0");
  EXPECT_FALSE(YQUserHomePageModel::fromJSON({{"userInfo", "u1"}}));
}

TEST_F(CommunityRecordsTest, RecordsRestoreFromTheirArchive) {
  auto friendModel = YQFriendModel::fromJSON(kFriend);
  auto restored = YQFriendModel::fromArchive(friendModel->archivedData());
  ASSERT_TRUE(restored);
  // Compares the optional times as a whole, so a time lost in the archive would fail here just as
  // a changed one would.
  EXPECT_EQ(restored->create_at, friendModel->create_at);
  EXPECT_EQ(restored->avatar, friendModel->avatar);

  auto home = YQUserHomePageModel::fromJSON(
      {{"userInfo", {{"user_id", "u1"}}}, {"babyInfo", {{{"baby_id", "b1"}, {"name", "小明"}}}}});
  auto restoredHome = YQUserHomePageModel::fromArchive(home->archivedData());
  ASSERT_TRUE(restoredHome);
  // The children are records of their own inside the homepage, so this checks that the archive
  // restores nested records and not just plain fields.
  ASSERT_EQ(restoredHome->babies.size(), 1u);
  EXPECT_EQ(restoredHome->babies[0]->baby_id, "b1");
}
