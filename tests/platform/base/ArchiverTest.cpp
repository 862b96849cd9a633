/*
 * Archives records, lists and dictionaries to bytes and reads them back, then feeds the reader
 * damaged, foreign and too deeply nested input. Two small record types supply the fields: encode
 * wraps them with their class name under $class and $fields, and decoding finds the type again by
 * that name. Bad input must come back empty with a log line, which the tests catch through a log
 * sink.
 */
#include <gtest/gtest.h>

#include "platform/base/Archiver.h"
#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"

using platform::Archivable;
using platform::ArchivablePtr;
using platform::Archiver;

namespace {
struct Child : Archivable {
  std::string name;
  std::optional<std::string> nick;
  std::string archiveClassName() const override { return "TestChild"; }
  nlohmann::json encodeFields() const override {
    nlohmann::json f{{"name", name}};
    // The key is left out when nick is unset, so that decoding can tell a missing nick from an
    // empty one.
    if (nick) f["nick"] = *nick;
    return f;
  }
  void decodeFields(const nlohmann::json& f) override {
    name = f.value("name", "");
    if (f.contains("nick")) nick = f["nick"].get<std::string>();
  }
};
// A record that holds another of its kind.
struct Link : Archivable {
  std::shared_ptr<Link> next;
  std::string archiveClassName() const override { return "TestLink"; }
  nlohmann::json encodeFields() const override {
    // The next link is stored as a whole record with its own $class, so encoding recurses down the
    // chain. The last link writes an empty object.
    return next ? nlohmann::json{{"next", Archiver::encode(ArchivablePtr(next))}}
                : nlohmann::json::object();
  }
  void decodeFields(const nlohmann::json& f) override {
    if (auto found = f.find("next"); found != f.end()) {
      // A null or a record of another type casts to a null pointer, which ends the chain here.
      next = std::dynamic_pointer_cast<Link>(Archiver::decodeRecord(*found));
    }
  }
};

// With links = 1 the body is {"root":{"$class":"TestLink","$fields":{"next":null}}}. A link adds
// two levels of nesting and the root one more, so 200 links nest 401 deep and 3000 links 6001.
std::string chainArchive(int links) {
  // Written as text: building it as a value would itself nest that deep.
  std::string text = "SYWARCHIVE1\n{\"root\":";
  for (int i = 0; i < links; ++i) text += R"({"$class":"TestLink","$fields":{"next":)";
  text += "null";
  for (int i = 0; i < links; ++i) text += "}}";
  return text + "}";
}

int chainLength(std::shared_ptr<Link> link) {
  int length = 0;
  for (; link; link = link->next) ++length;
  return length;
}
}  // namespace

class ArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Decoding looks the class up by its archived name, so both types must be registered before a
    // test reads anything back.
    Archiver::registerClass<Child>();
    Archiver::registerClass<Link>();
  }
  platform::testing::TestHome home;
};

TEST_F(ArchiverTest, RecordRoundTripKeepsEmptyApartFromMissing) {
  auto child = std::make_shared<Child>();
  child->name = "小明";
  child->nick = "";
  auto back = Archiver::unarchiveObject<Child>(Archiver::archivedData(ArchivablePtr(child)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "小明");
  ASSERT_TRUE(back->nick.has_value());
  EXPECT_EQ(*back->nick, "");
}

TEST_F(ArchiverTest, ListsAndDictionariesOfRecordsTextsAndNumbers) {
  auto a = std::make_shared<Child>();
  a->name = "a";
  auto b = std::make_shared<Child>();
  b->name = "b";
  auto list =
      Archiver::unarchiveList<Child>(Archiver::archivedData(std::vector<ArchivablePtr>{a, b}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->name, "b");

  // A dictionary holds its record in encoded form. unarchive returns plain JSON, and the child
  // becomes an object only through decodeRecord below.
  nlohmann::json dict{{"count", 3}, {"title", "t"}, {"child", Archiver::encode(ArchivablePtr(a))}};
  auto root = Archiver::unarchive(Archiver::archivedData(dict));
  ASSERT_TRUE(root);
  EXPECT_EQ((*root)["count"], 3);
  auto child = std::dynamic_pointer_cast<Child>(Archiver::decodeRecord((*root)["child"]));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->name, "a");
}

TEST_F(ArchiverTest, DamagedOrForeignBytesGiveNothingAndALogLine) {
  int lines = 0;
  platform::Log::setSink([&](platform::LogLevel, const std::string&) { ++lines; });
  auto a = std::make_shared<Child>();
  std::string good = Archiver::archivedData(ArchivablePtr(a));
  const std::vector<std::string> bad = {
      "", "bplist00garbage", good.substr(0, good.size() / 2),
      Archiver::archivedData(nlohmann::json{{"$class", "NoSuchClass"}, {"$fields", {}}})};
  for (const auto& bytes : bad) {
    EXPECT_FALSE(Archiver::unarchiveRecord(bytes)) << bytes;
  }
  // At least one line for each of the four bad inputs; more are allowed.
  EXPECT_GE(lines, 4);
  EXPECT_TRUE(Archiver::unarchiveList<Child>("junk").empty());
  EXPECT_FALSE(
      Archiver::unarchiveObject<Child>(Archiver::archivedData(std::vector<ArchivablePtr>{a})))
      << "a list is not a record";
}

TEST_F(ArchiverTest, ArchivesNestedDeeperThanTheLimitAreDamaged) {
  std::vector<std::string> lines;
  platform::Log::setSink([&](platform::LogLevel, const std::string& l) { lines.push_back(l); });
  // A chain within the limit decodes whole and logs nothing, which shows that the later lines come
  // from the deep archives.
  EXPECT_EQ(chainLength(Archiver::unarchiveObject<Link>(chainArchive(200))), 200);
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(Archiver::unarchiveRecord(chainArchive(3000)));
  EXPECT_FALSE(Archiver::unarchive(chainArchive(3000)));
  EXPECT_FALSE(lines.empty());
  platform::Log::setSink(nullptr);
}
