#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "OutboxSearch.h"

// Orders the search found broken, each kept as a case: what the user did and saw, and the
// service's answers, letter by letter (see OutboxSearch).
TEST(OutboxSearchOrders, TheOrdersOnceFoundHold) {
  struct Case {
    const char* name;
    std::vector<std::string> letters;
  } cases[] = {
      {"a press that joined the row counting its copies, given up",
       {"press", "tick", "cut", "tick", "tick", "tick", "stored", "tick", "press", "drop"}},
      {"given up twice: the second press joined the given-up row",
       {"press", "tick", "cut", "tick", "tick", "tick", "cut", "tick", "drop", "press", "drop"}},
      {"the count's look left before the delete and the press",
       {"press", "tick", "cut", "tick", "tick", "tick", "stored", "tick", "tick", "delete",
        "pressNew"}},
      {"the copy heard stored is deleted; the held call lands",
       {"press", "press", "press", "tick", "held", "tick", "tick", "tick", "stored", "tick",
        "delete"}},
      {"the queue's repeat is refused",
       {"quiet", "tick", "cut", "tick", "tick", "tick", "refused"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutboxSearch::replay(OutboxSearch::Kind::Thing, c.letters), "");
  }
}

// Every order of the alphabet up to the depth, for each kind, in shards that run side by side:
// all the letters, and deeper, those a composer's user and the service's faults that make
// doubles (a press, a new composer, 放弃, a delete elsewhere; a call stored, cut or held).
class OutboxSearchTest : public ::testing::TestWithParam<int> {};

TEST_P(OutboxSearchTest, EveryOrderHolds) {
  struct Search {
    OutboxSearch::Kind kind;
    int depth;
    int userLetters;
    std::vector<std::string> letters;
  } searches[] = {
      {OutboxSearch::Kind::Thing, 10, 3, {}},
      {OutboxSearch::Kind::Note, 10, 3, {}},
      {OutboxSearch::Kind::Thing,
       13,
       4,
       {"press", "pressNew", "drop", "delete", "stored", "cut", "held"}},
  };
  for (const auto& search : searches) {
    OutboxSearch::Limits limits;
    limits.kind = search.kind;
    limits.depth = search.depth;
    limits.userLetters = search.userLetters;
    limits.letters = search.letters;
    limits.shard = GetParam();
    limits.shards = 8;
    if (const char* depth = std::getenv("SYW_OUTBOX_SEARCH_DEPTH")) limits.depth = std::atoi(depth);
    const auto result = OutboxSearch::run(limits);
    std::printf("%lld orders\n", result.orders);
    EXPECT_EQ(result.broken, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, OutboxSearchTest, ::testing::Range(0, 8));

TEST(OutboxSearchDebug, One) {
  const char* letters = std::getenv("SYW_OUTBOX_SEARCH_ORDER");
  if (!letters) GTEST_SKIP();
  std::vector<std::string> names;
  std::istringstream in(letters);
  for (std::string name; in >> name;) names.push_back(name);
  const char* kind = std::getenv("SYW_OUTBOX_SEARCH_KIND");
  EXPECT_EQ(OutboxSearch::replay(kind && std::string(kind) == "note" ? OutboxSearch::Kind::Note
                                                                     : OutboxSearch::Kind::Thing,
                                 names),
            "");
}
