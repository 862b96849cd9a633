/*
 * Pins down the rules of the record mapper with one sample record that has a field for each
 * conversion. JSON goes through fromJSON, where every field either takes a value, stays empty or
 * refuses the whole record; the filled record then goes through archive, copy, equality, hash and
 * description. The single declaration of the record type drives all of these, so a field's
 * conversion, key path, local or secret mark decides how it behaves in each. The tests of single
 * conversions read the result through the field's own description.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"
#include "records/Conversions.h"
#include "records/RecordListOf.h"
#include "records/RecordOf.h"
#include "records/YQAvatarModel.h"

using nlohmann::json;
using namespace records;

namespace {

// One field for every kind and every named conversion.
class SampleRecord : public RecordOf<SampleRecord> {
 public:
  Text text;
  Text textForm;
  Number number;
  Number reading;
  Number whole;
  Flag truth = false;
  Day day;
  Text sex;
  JsonList list;
  JsonObject object;
  JsonObject onlyObject;
  Text address;
  Number visibility;
  RecordList<YQAvatarModel> avatars;
  Text nested;
  Text nestedForm;
  Text local;
  Text hidden;

  static const RecordType& declaration() {
    // Built once and then shared, so its address can identify the type. An entry with a name and a
    // member uses the name as JSON key and accepts only the member's own kind; a third part adds a
    // conversion. With a path before the member, the value comes from a nested object, as nested
    // does from key b inside a. A local field is never read from JSON but is archived and
    // compared, while a secret one is read from JSON but kept out of archives and equality.
    static const auto type = RecordType::declare<SampleRecord>(
        "SampleRecord", {
                            {"text", &SampleRecord::text},
                            {"textForm", &SampleRecord::textForm, TextForm{}},
                            {"number", &SampleRecord::number},
                            {"reading", &SampleRecord::reading, NumberReading{}},
                            {"whole", &SampleRecord::whole, WholeNumber{}},
                            {"truth", &SampleRecord::truth, TruthValue{}},
                            {"day", &SampleRecord::day, DayDate{}},
                            {"sex", &SampleRecord::sex, SexCode{}},
                            {"list", &SampleRecord::list},
                            {"object", &SampleRecord::object},
                            {"onlyObject", &SampleRecord::onlyObject, ObjectOnly{}},
                            {"address", &SampleRecord::address, Address{}},
                            {"visibility", &SampleRecord::visibility, Visibility{}},
                            {"avatars", &SampleRecord::avatars, RecordListOf<YQAvatarModel>{}},
                            {"nested", "a.b", &SampleRecord::nested},
                            {"nestedForm", "a.c", &SampleRecord::nestedForm, TextForm{}},
                            Field::local("local", &SampleRecord::local),
                            Field("hidden", &SampleRecord::hidden).secret(),
                        });
    return type;
  }
};

// Throws for an unknown name, so a misspelt field in the case table shows up as an error and not
// as an empty value.
const Field& fieldNamed(const std::string& name) {
  for (const auto& field : SampleRecord::declaration().fields()) {
    if (field.name() == name) return field;
  }
  throw std::out_of_range(name);
}

// The described value of one field after mapping `object`, or "FAIL".
std::string mapped(const std::string& objectText, const std::string& fieldName) {
  auto record = SampleRecord::fromJSON(json::parse(objectText));
  // The refusal may come from any field, not just the one asked for. The word has no quotes, so it
  // cannot be confused with a described text, which has them.
  if (!record) return "FAIL";
  return fieldNamed(fieldName).describe(*record);
}

// The object is JSON text and the expected value is in the notation of describe: texts in quotes,
// numbers bare, truth values as YES or NO, empty fields as nil. So the text 12 is written "12"
// with its quotes, and the number 12 without.
struct Case {
  const char* object;
  const char* field;
  const char* expected;
};

class MapperTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Dates::setTimeZone("Asia/Shanghai"); }
  void TearDown() override { platform::Dates::setTimeZone(""); }
  platform::testing::TestHome home;
};

}  // namespace

TEST_F(MapperTest, NamedConversionsAndTypeChecks) {
  // NumberReading needs the entire text to be a number, so "12abc" leaves it empty. WholeNumber
  // takes the leading digits and gives 12, cuts 2.7 to 2 and -2.7 to -2, turns null and "abc" into
  // 0, and stays empty when the value is out of range, as with 1e300. For a truth value " +007" is
  // YES, since space, sign and zeros are passed over until the 7, while "-0" is NO. Lists and
  // objects refuse the record in these three, but DayDate, SexCode and Address leave the field
  // empty for a number.
  const std::vector<Case> cases = {
      // Type check of a text field: only text; null empties, a missing key leaves it unset.
      {R"({"text": "abc"})", "text", R"("abc")"},
      {R"({"text": ""})", "text", R"("")"},
      {R"({"text": 12})", "text", "FAIL"},
      {R"({"text": true})", "text", "FAIL"},
      {R"({"text": ["a"]})", "text", "FAIL"},
      {R"({"text": null})", "text", "nil"},
      {R"({})", "text", "nil"},
      // Text form.
      {R"({"textForm": 12})", "textForm", R"("12")"},
      {R"({"textForm": 12.0})", "textForm", R"("12")"},
      {R"({"textForm": 2.5})", "textForm", R"("2.5")"},
      {R"({"textForm": -7})", "textForm", R"("-7")"},
      {R"({"textForm": true})", "textForm", R"("1")"},
      {R"({"textForm": false})", "textForm", R"("0")"},
      {R"({"textForm": "x"})", "textForm", R"("x")"},
      {R"({"textForm": null})", "textForm", "\"(null)\""},
      {R"({})", "textForm", "nil"},
      // Type check of a number field: numbers and true/false, never text.
      {R"({"number": 12})", "number", "12"},
      {R"({"number": 2.5})", "number", "2.5"},
      {R"({"number": true})", "number", "1"},
      {R"({"number": "12"})", "number", "FAIL"},
      {R"({"number": null})", "number", "nil"},
      // Number reading.
      {R"({"reading": "12"})", "reading", "12"},
      {R"({"reading": "-3"})", "reading", "-3"},
      {R"({"reading": "2.5"})", "reading", "2.5"},
      {R"({"reading": 12})", "reading", "12"},
      {R"({"reading": false})", "reading", "0"},
      {R"({"reading": "abc"})", "reading", "nil"},
      {R"({"reading": "12abc"})", "reading", "nil"},
      {R"({"reading": ""})", "reading", "nil"},
      {R"({"reading": null})", "reading", "nil"},
      {R"({"reading": [1]})", "reading", "FAIL"},
      // Whole number.
      {R"({"whole": 2.7})", "whole", "2"},
      {R"({"whole": -2.7})", "whole", "-2"},
      {R"({"whole": "12abc"})", "whole", "12"},
      {R"({"whole": "  -7x"})", "whole", "-7"},
      {R"({"whole": "abc"})", "whole", "0"},
      {R"({"whole": true})", "whole", "1"},
      {R"({"whole": false})", "whole", "0"},
      {R"({"whole": null})", "whole", "0"},
      {R"({"whole": 1e300})", "whole", "nil"},
      {R"({"whole": -1e20})", "whole", "nil"},
      {R"({"whole": "99999999999999999999"})", "whole", "nil"},
      {R"({})", "whole", "nil"},
      {R"({"whole": {}})", "whole", "FAIL"},
      // Truth value.
      {R"({"truth": "1"})", "truth", "YES"},
      {R"({"truth": "0"})", "truth", "NO"},
      {R"({"truth": "true"})", "truth", "YES"},
      {R"({"truth": "Yes"})", "truth", "YES"},
      {R"({"truth": "no"})", "truth", "NO"},
      {R"({"truth": " +007"})", "truth", "YES"},
      {R"({"truth": "-0"})", "truth", "NO"},
      {R"({"truth": ""})", "truth", "NO"},
      {R"({"truth": 2})", "truth", "YES"},
      {R"({"truth": 0})", "truth", "NO"},
      {R"({"truth": true})", "truth", "YES"},
      {R"({"truth": null})", "truth", "NO"},
      {R"({"truth": []})", "truth", "FAIL"},
      // Day date: the start of the day in the device's time zone.
      {R"({"day": "2015-03-01"})", "day", "2015-03-01 00:00:00"},
      {R"({"day": "2015/03/01"})", "day", "nil"},
      {R"({"day": "2015-03-01 10:00"})", "day", "nil"},
      {R"({"day": 20150301})", "day", "nil"},
      {R"({"day": null})", "day", "nil"},
      // Sex code.
      {R"({"sex": "男"})", "sex", R"("1")"},
      {R"({"sex": "女"})", "sex", R"("2")"},
      {R"({"sex": "1"})", "sex", R"("1")"},
      {R"({"sex": null})", "sex", "nil"},
      {R"({"sex": 1})", "sex", "nil"},
      // Type check of a list and of a key/value object.
      {R"({"list": 5})", "list", "FAIL"},
      {R"({"list": {}})", "list", "FAIL"},
      {R"({"list": null})", "list", "nil"},
      {R"({"object": [1]})", "object", "FAIL"},
      {R"({"object": null})", "object", "nil"},
      // Object only.
      {R"({"onlyObject": "x"})", "onlyObject", "nil"},
      {R"({"onlyObject": [1]})", "onlyObject", "nil"},
      {R"({"onlyObject": null})", "onlyObject", "nil"},
      // Address: kept only with a scheme and a host.
      {R"({"address": "https://a.example.com/p/q.png?x=1&y=2"})", "address",
       R"("https://a.example.com/p/q.png?x=1&y=2")"},
      {R"({"address": "http://user@host.example:8080/x"})", "address",
       R"("http://user@host.example:8080/x")"},
      {R"({"address": "/images/a.png"})", "address", "nil"},
      {R"({"address": "http:///images/a.png"})", "address", "nil"},
      {R"({"address": "mailto:someone@example.com"})", "address", "nil"},
      {R"({"address": "http://a b.example/x"})", "address", "nil"},
      {R"({"address": "http://例子.example/x"})", "address", "nil"},
      {R"({"address": "http://a.example/%zz"})", "address", "nil"},
      {R"({"address": 5})", "address", "nil"},
      {R"({"address": null})", "address", "nil"},
      // Visibility.
      {R"({"visibility": null})", "visibility", "1"},
      {R"({"visibility": "0"})", "visibility", "0"},
      {R"({"visibility": 0})", "visibility", "0"},
      {R"({"visibility": "1"})", "visibility", "1"},
      {R"({})", "visibility", "nil"},
      // Key paths of two keys.
      {R"({"a": {"b": "x"}})", "nested", R"("x")"},
      {R"({"a": {}})", "nested", "nil"},
      {R"({})", "nestedForm", "nil"},
      {R"({"a": null})", "nestedForm", "\"(null)\""},
      {R"({"a": {"c": null}})", "nestedForm", "\"(null)\""},
      {R"({"a": {"c": 3}})", "nestedForm", R"("3")"},
      {R"({"a": "text"})", "nested", "FAIL"},
      {R"({"a": 5})", "nested", "FAIL"},
      {R"({"a": [{"b": "x"}]})", "nested", "FAIL"},
      // Keys that no field names are ignored, and a local field is never mapped.
      {R"({"local": "x", "unknown": 1})", "local", "nil"},
  };
  // Each row maps a new record from just the keys it shows. On a key path, a null part way counts
  // as a null value, so {"a": null} gives nestedForm the text "(null)", while a missing key leaves
  // it empty. A text, number or list in the place of the inner object refuses the record; a list
  // is not searched for the key.
  for (const auto& c : cases) {
    EXPECT_EQ(mapped(c.object, c.field), c.expected) << c.object << " → " << c.field;
  }
}

TEST_F(MapperTest, ListsAndObjectsKeepTheirRawValues) {
  auto record = SampleRecord::fromJSON(
      json::parse(R"({"list": [1, "a", null], "object": {"k": [2]}, "onlyObject": {"f10": "u"}})"));
  ASSERT_TRUE(record);
  // The null inside the list survives as an element; the rule that null empties a field applies to
  // the field's value, not to what it contains.
  EXPECT_EQ(json(record->list), json::parse(R"([1, "a", null])"));
  EXPECT_EQ(record->object, json::parse(R"({"k": [2]})"));
  EXPECT_EQ(record->onlyObject, json::parse(R"({"f10": "u"})"));
}

TEST_F(MapperTest, RecordListConversionNeverFailsTheRecord) {
  std::vector<std::string> debugLines;
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { debugLines.push_back(line); });

  auto good = SampleRecord::fromJSON(
      json::parse(R"({"avatars": [{"avatar": "a"}, {"avatar": "b", "avatar_thumb": null}]})"));
  ASSERT_TRUE(good);
  ASSERT_EQ(good->avatars.size(), 2u);
  EXPECT_EQ(good->avatars[1]->url, "b");
  EXPECT_TRUE(debugLines.empty());

  // A value that is not a list gives an empty list without a debug line; a line is written when an
  // element of a real list fails.
  for (const char* text : {R"({"avatars": "x"})", R"({"avatars": null})", R"({"avatars": {}})"}) {
    auto record = SampleRecord::fromJSON(json::parse(text));
    ASSERT_TRUE(record) << text;
    EXPECT_TRUE(record->avatars.empty()) << text;
  }
  EXPECT_TRUE(debugLines.empty());

  auto bad = SampleRecord::fromJSON(
      json::parse(R"({"text": "kept", "avatars": [{"avatar": "a"}, {"avatar": 5}]})"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->text, "kept");
  EXPECT_TRUE(bad->avatars.empty());
  // One bad element empties the whole avatars field, the good first avatar included, but the
  // record and its text stay. The single debug line gives the element's position counted from
  // zero, so the second avatar is element 1.
  ASSERT_EQ(debugLines.size(), 1u);
  EXPECT_NE(debugLines[0].find("record list of YQAvatarModel"), std::string::npos);
  EXPECT_NE(debugLines[0].find("element 1"), std::string::npos);
}

TEST_F(MapperTest, ListMappingIsAllOrNothing) {
  std::string error;
  auto list = YQAvatarModel::listFromJSON(
      json::parse(R"([{"avatar": "a"}, {"avatar": "b"}, {"avatar": 3}, {"avatar": "d"}])"), &error);
  EXPECT_FALSE(list);
  EXPECT_NE(error.find("element 2"), std::string::npos) << error;
  // The message names the field of the record, url, and not the JSON key avatar from which it was
  // read.
  EXPECT_NE(error.find("YQAvatarModel.url"), std::string::npos) << error;

  // An empty list is a success with no records, which callers can tell apart from a refused list.
  auto empty = YQAvatarModel::listFromJSON(json::array());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  EXPECT_FALSE(YQAvatarModel::listFromJSON(json::object(), &error));
  EXPECT_FALSE(YQAvatarModel::listFromJSON(json::parse(R"([{"avatar": "a"}, 5])")));

  auto ordered = YQAvatarModel::listFromJSON(json::parse(R"([{"avatar": "a"}, {"avatar": "b"}])"));
  ASSERT_TRUE(ordered);
  ASSERT_EQ(ordered->size(), 2u);
  EXPECT_EQ((*ordered)[0]->url, "a");
  EXPECT_EQ((*ordered)[1]->url, "b");
}

TEST_F(MapperTest, OnlyAnObjectMapsToARecord) {
  std::string error;
  for (const char* text : {"[]", "null", "\"x\"", "5"}) {
    EXPECT_FALSE(YQAvatarModel::fromJSON(json::parse(text), &error)) << text;
    EXPECT_NE(error.find("expected a JSON object"), std::string::npos) << error;
  }
  auto failed = SampleRecord::fromJSON(json::parse(R"({"number": "12"})"), &error);
  EXPECT_FALSE(failed);
  // The whole message is compared: record type, field, expected kind and received kind, in this
  // order.
  EXPECT_EQ(error, "SampleRecord.number: expected number, got string");
}

namespace {
// Gives every field a value, so that a field lost later shows up. The empty text tells "empty"
// from "no value", and the nulls are there because Visibility turns one into 1 and TextForm turns
// the other into "(null)". Each call maps a separate record, so a test can change one without
// touching another.
std::shared_ptr<SampleRecord> filledSample() {
  auto record = SampleRecord::fromJSON(json::parse(R"({
    "text": "", "textForm": 2.5, "number": 3, "reading": "12", "whole": 7, "truth": "y",
    "day": "2016-02-29", "sex": "女", "list": [1, "a", {"x": null}], "object": {"k": [1, 2]},
    "onlyObject": {"f0": "u"}, "address": "https://a.example/x", "visibility": null,
    "avatars": [{"avatar": "p", "avatar_thumb": "q"}], "a": {"b": "deep", "c": null},
    "hidden": "secret"})"));
  // Mapping never fills a local field, so it is set by hand.
  record->local = "set by the application";
  return record;
}
}  // namespace

TEST_F(MapperTest, ArchiveRestoresAnEqualRecordButNoSecret) {
  auto record = filledSample();
  ASSERT_TRUE(record);
  const auto bytes = record->archivedData();
  EXPECT_EQ(bytes.find("secret\""), std::string::npos);

  auto back = SampleRecord::fromArchive(bytes);
  ASSERT_TRUE(back);
  // Holds although the hidden field was not archived, because secrets take no part in equality or
  // hash.
  EXPECT_TRUE(back->isEqual(*record));
  EXPECT_EQ(back->hash(), record->hash());
  EXPECT_EQ(back->text, "");  // empty, not nil
  EXPECT_EQ(back->truth, true);
  EXPECT_EQ(back->local, "set by the application");
  ASSERT_EQ(back->avatars.size(), 1u);
  EXPECT_EQ(back->avatars[0]->thumbUrl, "q");
  EXPECT_FALSE(back->hidden);
  EXPECT_EQ(back->day->secondsSince1970, record->day->secondsSince1970);

  // A fresh record archives with no field at all and restores empty.
  auto empty = SampleRecord::fromArchive(SampleRecord().archivedData());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isEqual(SampleRecord()));
  EXPECT_FALSE(empty->isEqual(*record));
}

TEST_F(MapperTest, ArchivesOfListsAndDamagedArchives) {
  auto a = YQAvatarModel::fromJSON({{"avatar", "a"}});
  auto b = YQAvatarModel::fromJSON({{"avatar", "b"}});
  auto list = YQAvatarModel::listFromArchive(YQAvatarModel::archivedData({a, b}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->isEqual(*a));
  EXPECT_TRUE(list[1]->isEqual(*b));

  EXPECT_FALSE(SampleRecord::fromArchive(""));
  EXPECT_FALSE(SampleRecord::fromArchive("not an archive"));
  auto bytes = a->archivedData();
  // The archive carries the name of its record type, and a reader for another type refuses it.
  EXPECT_FALSE(SampleRecord::fromArchive(bytes));  // a record of another type
  EXPECT_FALSE(YQAvatarModel::fromArchive(bytes.substr(0, bytes.size() / 2)));

  // A field of the wrong kind inside an archive is left empty, the rest restores.
  auto damaged = platform::Archiver::archivedData(
      json{{"$class", "YQAvatarModel"}, {"$fields", {{"url", 5}, {"thumbUrl", "t"}}}});
  // An archive uses the record's field names, url here, and not the JSON keys. It is also more
  // lenient than fromJSON: a 5 in place of a text costs only that field, while {"avatar": 5} would
  // refuse the record.
  auto restored = YQAvatarModel::fromArchive(damaged);
  ASSERT_TRUE(restored);
  EXPECT_FALSE(restored->url);
  EXPECT_EQ(restored->thumbUrl, "t");
}

TEST_F(MapperTest, DefaultEqualityIsFieldByField) {
  // The two records are mapped separately, so equality here rests on their values and not on
  // shared objects.
  auto a = filledSample();
  auto b = filledSample();
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->hash(), b->hash());

  b->hidden = "another secret";  // secrets take no part
  EXPECT_TRUE(a->isEqual(*b));

  b->text.reset();  // an empty field never equals one with a value, even the empty text
  EXPECT_FALSE(a->isEqual(*b));
  EXPECT_FALSE(b->isEqual(*a));

  auto c = filledSample();
  c->avatars[0]->url = "other";  // nested records compare by their own equality
  EXPECT_FALSE(a->isEqual(*c));

  auto d = filledSample();
  d->local = "changed";  // fields the application fills count too
  EXPECT_FALSE(a->isEqual(*d));

  SampleRecord e, f;
  // With this default equality two records without any value are equal, unlike two children
  // without an id, whose type compares in its own way.
  EXPECT_TRUE(e.isEqual(f));
  EXPECT_TRUE(e.isEqual(e));
  EXPECT_FALSE(e.isEqual(YQAvatarModel()));  // another record type
}

TEST_F(MapperTest, CopyHasTheSameValuesAndIsIndependent) {
  auto original = filledSample();
  auto copy = original->copy();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_TRUE(copy->isEqual(*original));
  // A copy keeps the secret, in contrast to an archive.
  EXPECT_EQ(copy->hidden, "secret");
  copy->text = "changed";
  EXPECT_EQ(original->text, "");
  auto asRecord = original->copyRecord();
  // Compares addresses, since a record type has one shared declaration; the copy made through
  // copyRecord still reports its own type.
  EXPECT_EQ(&asRecord->recordType(), &SampleRecord::declaration());
  EXPECT_TRUE(asRecord->isEqual(*original));
}

TEST_F(MapperTest, DescriptionNamesEveryFieldAndMasksSecrets) {
  const auto text = filledSample()->description();
  // A search that may only match at position 0 tests how the text begins.
  EXPECT_EQ(text.rfind("<SampleRecord> {", 0), 0u) << text;
  EXPECT_NE(text.find("text = \"\";"), std::string::npos) << text;
  EXPECT_NE(text.find("reading = 12;"), std::string::npos) << text;
  EXPECT_NE(text.find("day = 2016-02-29 00:00:00;"), std::string::npos) << text;
  EXPECT_NE(text.find("avatars = [<YQAvatarModel> {"), std::string::npos) << text;
  EXPECT_NE(text.find("hidden = ******;"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret\""), std::string::npos) << text;
  // A secret without a value reads nil, so a description shows whether a secret is set but never
  // what it is.
  EXPECT_NE(SampleRecord().description().find("hidden = nil;"), std::string::npos);
}

// The conversions can also be used on a single value, without a record. There is no record to
// refuse in that case, so a list given to NumberReading::read returns no value, whereas the same
// kind of input in a field made the mapping fail.
TEST_F(MapperTest, ClassLevelReadersOfOneValue) {
  EXPECT_EQ(NumberReading::read("12"), 12);
  EXPECT_EQ(NumberReading::read(7), 7);
  EXPECT_EQ(NumberReading::read(true), 1);
  EXPECT_FALSE(NumberReading::read("abc"));
  EXPECT_FALSE(NumberReading::read(nullptr));
  EXPECT_FALSE(NumberReading::read(json::array()));

  EXPECT_EQ(Address::read("https://a.example/x?y=1"), "https://a.example/x?y=1");
  EXPECT_FALSE(Address::read("/images/a.png"));
  EXPECT_FALSE(Address::read(5));
  EXPECT_FALSE(Address::read(nullptr));
}
