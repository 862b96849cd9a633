/*
 * Checks how an outbox row is turned into JSON and read back for a given account. A row passes
 * only if its fields have the right types, its step is known and it belongs to that account; rows
 * without a step get one from their flags. The cases start from one complete row and change a
 * little of it, so each result can be traced to that change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/YQOutboxRow.h"

using nlohmann::json;
using Step = YQOutboxRow::Step;

namespace {

// This row must stay readable as it stands: the rejection cases below would prove nothing if the
// unchanged row were refused too.
json wholeRow() {
  return {{"key", "comment-1-1"}, {"kind", "comment"},        {"userId", "1001"},
          {"identity", "[]"},     {"fields", json::object()}, {"bound", {"1", "2"}},
          {"step", "confirming"}, {"sentAt", 10.0},           {"heardAt", 12.5},
          {"repeated", false},    {"givenBack", false}};
}

TEST(YQOutboxRow, AWholeRowReadsBackAsItWasWritten) {
  YQOutboxRow row;
  row.key = "record-5-2";
  row.kind = "record";
  row.userId = "1001";
  row.identity = "[\"1001\"]";
  row.fields = {{"isbn", "978"}};
  row.bound = json::array({"9000"});
  row.step = Step::CheckingTwins;
  row.sentAtWall = 100;
  row.heardAtWall = 130;
  row.repeated = true;
  row.storedId = "9001";
  const auto read = YQOutboxRow::read(row.toJSON(), "1001");
  ASSERT_TRUE(read);
  // Comparing the JSON of both rows covers whatever toJSON writes; the step and stored id are then
  // checked directly as well.
  EXPECT_EQ(read->toJSON(), row.toJSON());
  EXPECT_EQ(read->step, Step::CheckingTwins);
  EXPECT_EQ(read->storedId, "9001");
}

// A row of an earlier version names no step: its flags say it.
TEST(YQOutboxRow, ARowWithoutAStepIsReadFromItsFlags) {
  struct Case {
    json flags;
    Step step;
  } cases[] = {
      {{{"givenBack", false}}, Step::Confirming},
      {{{"givenBack", true}}, Step::GivenBack},
      {{{"storedId", "9001"}, {"repeated", true}}, Step::CheckingTwins},
      // Written as its call left: its answer was lost with the program.
      {{{"step", "sending"}}, Step::Confirming},
      {{{"step", "settled"}}, Step::Settled},
  };
  for (const auto& c : cases) {
    json stored = wholeRow();
    // The step is erased before the flags are merged in, so the cases that carry a step of their
    // own still put it back.
    stored.erase("step");
    // Without a stored user id the row takes the account passed to read, here "1001".
    stored.erase("userId");
    stored.update(c.flags);
    const auto row = YQOutboxRow::read(stored, "1001");
    ASSERT_TRUE(row) << c.flags;
    EXPECT_EQ(row->step, c.step) << c.flags;
    EXPECT_EQ(row->userId, "1001") << "the table's account";
  }
}

// What is not a whole row of this account is not read, whatever else it holds.
TEST(YQOutboxRow, ARowThatIsNotWholeIsNotRead) {
  const json cases[] = {
      {{"key", "planted"}, {"kind", "comment"}, {"repeated", "no"}},
      {{"identity", 7}},
      {{"sentAt", "x"}},
      {{"heardAt", json::array()}},
      {{"key", 3}},
      {{"key", ""}},
      {{"kind", nullptr}},
      {{"fields", json::array()}},
      {{"fields", "x"}},
      {{"step", "dancing"}},
      {{"step", 2}},
      {{"userId", "1002"}},
      {{"storedId", 9001}},
      {{"step", "checkingTwins"}},  // without what it keeps
      {{"givenBack", "yes"}},
  };
  for (const auto& change : cases) {
    json stored = wholeRow();
    stored.update(change);
    // Merging can set a key to null but cannot take it away, so this case is turned into a row
    // with no kind at all.
    if (change.contains("kind") && change["kind"].is_null()) stored.erase("kind");
    EXPECT_FALSE(YQOutboxRow::read(stored, "1001")) << change;
  }
  json noFields = wholeRow();
  noFields.erase("fields");
  EXPECT_FALSE(YQOutboxRow::read(noFields, "1001"));
  // Only an object can be a row; even an array holding a complete row is refused.
  for (const json& other : {json(), json(7), json("row"), json::array({wholeRow()})}) {
    EXPECT_FALSE(YQOutboxRow::read(other, "1001")) << other;
  }
}

}  // namespace
