/*
 * Checks how user, child and avatar records are built from JSON, archived and restored, compared
 * and described. Most tests map a small JSON object with fromJSON: a false result means the whole
 * record was refused, while a false field means just that field stayed empty. The time zone is
 * fixed for every test, because birthdays become moments in time and the month count is measured
 * against a clock that a test can set.
 */
#include <gtest/gtest.h>

#include "platform/base/Dates.h"
#include "platform/testing/TestHome.h"
#include "records/YQAvatarModel.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"

using nlohmann::json;

namespace {

class FamilyRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Dates::setTimeZone("Asia/Shanghai"); }
  // Zone and clock are set through static calls, so a value left behind would carry over into
  // later tests of the same process.
  void TearDown() override {
    platform::Dates::setTimeZone("");
    platform::Dates::setNow(std::nullopt);
  }
  platform::testing::TestHome home;
};

// A profile with every one of the 55 keys, each holding a distinct text.
json fullProfile() {
  json profile = json::object();
  for (const auto& field : YQUserModel::declaration().fields()) {
    profile[field.name()] = "v-" + field.name();
  }
  // The generic text does not suit these fields: a birthday that is not written like 1985-06-15
  // would stay empty, and a text as role would refuse the whole profile. The numeric alias shows
  // the conversion to text.
  profile["birthday"] = "1985-06-15";
  profile["alias"] = 12;
  profile["role"] = json::array({"家长", 3});
  return profile;
}

// Reports a refused record but still returns the null pointer, since the ASSERT macros cannot be
// used in a function that returns a value.
std::shared_ptr<YQBabyModel> baby(const json& object) {
  auto record = YQBabyModel::fromJSON(object);
  EXPECT_TRUE(record) << object.dump();
  return record;
}

}  // namespace

TEST_F(FamilyRecordsTest, UserMapsEveryFieldUnderItsOwnName) {
  EXPECT_EQ(YQUserModel::declaration().fields().size(), 55u);
  auto user = YQUserModel::fromJSON(fullProfile());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->user_id, "v-user_id");
  EXPECT_EQ(user->mobile_phone, "v-mobile_phone");
  EXPECT_EQ(user->mediaUID, "v-mediaUID");
  EXPECT_EQ(user->signature, "v-signature");
  EXPECT_EQ(user->answer, "v-answer");
  EXPECT_EQ(user->passwd_question, "v-passwd_question");
  EXPECT_EQ(user->alias, "12");
  ASSERT_TRUE(user->birthday);
  EXPECT_EQ(platform::Dates::format(user->birthday->secondsSince1970, "yyyy-MM-dd HH:mm"),
            "1985-06-15 00:00");
  EXPECT_EQ(json(user->role), json::parse(R"(["家长", 3])"));
}

// A missing alias stays empty but a null one becomes the text "(null)". A badly formed birthday
// costs just that field, whereas a number as user_id or a text as role costs the record.
TEST_F(FamilyRecordsTest, UserConversionEdges) {
  EXPECT_FALSE(YQUserModel::fromJSON({{"user_id", 1001}}));  // type check
  EXPECT_EQ(YQUserModel::fromJSON({{"alias", nullptr}})->alias, "(null)");
  EXPECT_FALSE(YQUserModel::fromJSON(json::object())->alias);
  EXPECT_FALSE(YQUserModel::fromJSON({{"birthday", "1985.06.15"}})->birthday);
  EXPECT_FALSE(YQUserModel::fromJSON({{"birthday", nullptr}})->birthday);
  EXPECT_FALSE(YQUserModel::fromJSON({{"role", "parent"}}));
}

TEST_F(FamilyRecordsTest, UserArchiveKeepsEveryFieldButTheSecurityAnswers) {
  auto user = YQUserModel::fromJSON(fullProfile());
  ASSERT_TRUE(user);
  const auto bytes = user->archivedData();
  // Searches for the values and not for the field names; the "v-" prefix from fullProfile keeps a
  // bare field name in the archive from matching.
  for (const char* secret : {"v-question", "v-answer", "v-passwd_question", "v-passwd_answer"}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  }
  auto back = YQUserModel::fromArchive(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(*user));
  EXPECT_EQ(json(back->role), json(user->role));
  EXPECT_EQ(back->birthday, user->birthday);
  EXPECT_FALSE(back->question);
  EXPECT_FALSE(back->answer);
  EXPECT_FALSE(back->passwd_question);
  EXPECT_FALSE(back->passwd_answer);
  for (const auto& field : YQUserModel::declaration().fields()) {
    // Secret fields are missing from the restored record, so hasValue would fail for them.
    if (field.isSecret()) continue;
    EXPECT_TRUE(field.hasValue(*back)) << field.name();
    EXPECT_TRUE(field.equal(*back, *user)) << field.name();
  }
  EXPECT_EQ(user->description().find("v-passwd_answer"), std::string::npos);
}

TEST_F(FamilyRecordsTest, RoleDescription) {
  struct Case {
    json roles;
    std::string expected;
  };
  // One role gives no comma and two are joined by one, but a single empty text yields a lone
  // comma. Numbers and true are written as text, so [1, true] gives "1,1".
  const std::vector<Case> cases = {
      {nullptr, ""},
      {json::array(), ""},
      {json::array({"家长", "老师"}), "家长,老师"},
      {json::array({""}), ","},
      {json::array({"a"}), "a"},
      {json::array({1, true}), "1,1"},
  };
  for (const auto& c : cases) {
    json profile = json::object();
    // A null in the table stands for a profile without a role key, not for a role sent as null.
    if (!c.roles.is_null()) profile["role"] = c.roles;
    auto user = YQUserModel::fromJSON(profile);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->roleDesc(), c.expected) << c.roles.dump();
  }
}

TEST_F(FamilyRecordsTest, ChildFieldsAndConversions) {
  auto child = baby(json::parse(R"({
    "baby_id": "7", "user_id": "3", "name": "小明", "age": 4, "birthday": "2014-09-30",
    "sex": "男", "avatar": "https://a.example/a.png", "avatar_thumb": "https://a.example/t.png",
    "stage": "0", "read_count": "15", "read_rank": "80", "days": 12, "is_selected": true})"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->age, "4");
  EXPECT_EQ(child->sex, "1");
  EXPECT_EQ(child->readCount, "15");
  EXPECT_EQ(child->readRank, "80");
  EXPECT_EQ(child->days, "12");
  EXPECT_EQ(child->is_selected, "1");
  EXPECT_EQ(child->avatar_thumb, "https://a.example/t.png");

  // The code "1" passes through unchanged, and null leaves sex empty, whereas is_selected turns
  // null into "(null)".
  EXPECT_EQ(baby({{"sex", "女"}})->sex, "2");
  EXPECT_EQ(baby({{"sex", "1"}})->sex, "1");
  EXPECT_FALSE(baby({{"sex", nullptr}})->sex);
  EXPECT_EQ(baby({{"is_selected", 1}})->is_selected, "1");
  EXPECT_EQ(baby({{"is_selected", "1"}})->is_selected, "1");
  EXPECT_EQ(baby({{"is_selected", nullptr}})->is_selected, "(null)");
  EXPECT_FALSE(baby({{"readCount", "15"}})->readCount);  // only "read_count" fills it

  auto back = YQBabyModel::fromArchive(child->archivedData());
  ASSERT_TRUE(back);
  // Goes field by field because a child's isEqual looks at id and name and would not notice a lost
  // avatar or day count.
  for (const auto& field : YQBabyModel::declaration().fields()) {
    EXPECT_TRUE(field.equal(*back, *child)) << field.name();
  }
}

TEST_F(FamilyRecordsTest, ChildListIsAllOrNothing) {
  auto list = YQBabyModel::listFromJSON(
      json::parse(R"([{"baby_id": "1", "name": "a"}, {"baby_id": "2", "name": "b"}])"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  EXPECT_FALSE(YQBabyModel::listFromJSON(
      json::parse(R"([{"baby_id": "1", "name": "a"}, {"baby_id": "2", "name": 5}])")));

  auto restored = YQBabyModel::listFromArchive(YQBabyModel::archivedData(*list));
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored[1]->baby_id, "2");
}

// Two children with the same id and name are equal and share a hash, whatever their other fields
// hold. Without an id, a child equals itself but not another child with the same name.
TEST_F(FamilyRecordsTest, ChildEqualityByIdAndName) {
  auto a = baby({{"baby_id", "1"}, {"name", "小明"}, {"avatar", "x"}});
  auto b = baby({{"baby_id", "1"}, {"name", "小明"}, {"avatar", "y"}, {"days", 3}});
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(*baby({{"baby_id", "1"}, {"name", "小红"}})));
  EXPECT_FALSE(a->isEqual(*baby({{"baby_id", "2"}, {"name", "小明"}})));

  auto noId = baby({{"name", "小明"}});
  auto noIdToo = baby({{"name", "小明"}});
  EXPECT_TRUE(noId->isEqual(*noId));
  EXPECT_FALSE(noId->isEqual(*noIdToo));
  EXPECT_FALSE(a->isEqual(*noId));
  EXPECT_FALSE(noId->isEqual(*a));
  EXPECT_FALSE(a->isEqual(YQAvatarModel()));
}

TEST_F(FamilyRecordsTest, MonthsSinceBirthday) {
  auto at = [](const std::string& text) {
    return *platform::Dates::parse(text, "yyyy-MM-dd HH:mm:ss");
  };
  EXPECT_EQ(YQBabyModel().monthForBirthday(), 0);

  auto child = baby({{"birthday", "2014-01-15"}});
  // Full months are counted: January 2014 to January 2017 makes 36, but on the 14th the last one
  // is not yet complete. Birthday and clock are read in the same time zone, so the count changes
  // exactly at midnight.
  platform::Dates::setNow(at("2017-01-14 23:59:59"));  // 35 months and 30 days
  EXPECT_EQ(child->monthForBirthday(), 35);
  platform::Dates::setNow(at("2017-01-15 00:00:00"));
  EXPECT_EQ(child->monthForBirthday(), 36);
  platform::Dates::setNow(at("2013-12-15 00:00:00"));  // born in the future
  EXPECT_LE(child->monthForBirthday(), 0);
}

TEST_F(FamilyRecordsTest, AvatarAnswer) {
  auto avatar =
      YQAvatarModel::fromJSON({{"avatar", "https://a.example/a.png"}, {"avatar_thumb", nullptr}});
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->url, "https://a.example/a.png");
  EXPECT_FALSE(avatar->thumbUrl);
  EXPECT_FALSE(YQAvatarModel::fromJSON({{"avatar", 5}}));
}
