#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OutboxSimulation.h"

// Seeded schedules of two accounts' outboxes under every fault (see OutboxSimulation). A
// failing schedule names its seed: SYW_OUTBOX_SIMULATION_SEED=N replays it, and
// SYW_OUTBOX_SIMULATION_SEEDS=N runs N seeds from 0 (or from SYW_OUTBOX_SIMULATION_FIRST) in one
// test.
class OutboxSimulationTest : public ::testing::TestWithParam<int> {};

TEST_P(OutboxSimulationTest, EveryPressAnsweredOnceNothingDoubledLostOrLeft) {
  constexpr int kSeedsPerBatch = 25;
  int doubles = 0;
  for (int seed = GetParam() * kSeedsPerBatch; seed < (GetParam() + 1) * kSeedsPerBatch; ++seed) {
    const auto result = OutboxSimulation::run(static_cast<std::uint64_t>(seed));
    EXPECT_TRUE(result.broken.empty()) << result.broken;
    doubles += result.allowedDoubles;
  }
  EXPECT_LE(doubles, kSeedsPerBatch / 5) << "the comment re-sent past a held call is rare";
}

INSTANTIATE_TEST_SUITE_P(Batches, OutboxSimulationTest, ::testing::Range(0, 4));

// Seeds that once broke what must hold (a deleted copy brought back by a late one), kept.
TEST(OutboxSimulationSeeds, TheSeedsThatOnceBrokeHold) {
  for (const std::uint64_t seed :
       {2441518348797041509ULL, 1729382256876716031ULL, 547709793ULL, 24284117413312ULL,
        2142003012ULL, 70643622095120ULL, 15768783866173494ULL, 7741799310282522643ULL}) {
    const auto result = OutboxSimulation::run(seed);
    EXPECT_TRUE(result.broken.empty()) << result.broken;
  }
}

TEST(OutboxSimulationReplay, TheSeedsGivenRun) {
  const char* one = std::getenv("SYW_OUTBOX_SIMULATION_SEED");
  const char* many = std::getenv("SYW_OUTBOX_SIMULATION_SEEDS");
  if (!one && !many) GTEST_SKIP() << "no SYW_OUTBOX_SIMULATION_SEED(S)";
  // SYW_OUTBOX_SIMULATION_FIRST=F starts the run of many seeds at F.
  const char* from = std::getenv("SYW_OUTBOX_SIMULATION_FIRST");
  const unsigned long long first =
      one ? std::strtoull(one, nullptr, 10) : from ? std::strtoull(from, nullptr, 10) : 0;
  const unsigned long long end = one ? first + 1 : first + std::strtoull(many, nullptr, 10);
  int broken = 0;
  int doubles = 0;
  for (auto seed = first; seed < end && broken < 5; ++seed) {
    const auto result = OutboxSimulation::run(seed);
    if (!result.broken.empty()) {
      ++broken;
      ADD_FAILURE() << result.broken;
    }
    doubles += result.allowedDoubles;
  }
  std::printf("%llu seeds, %d allowed doubles\n", end - first, doubles);
}
