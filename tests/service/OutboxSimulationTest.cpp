#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OutboxSimulation.h"

// Seeded schedules of two accounts' outboxes under every fault (see OutboxSimulation). A
// failing schedule names its seed: SYW_OUTBOX_SIMULATION_SEED=N replays it, and
// SYW_OUTBOX_SIMULATION_SEEDS=N runs seeds 0 to N-1 in one test.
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

TEST(OutboxSimulationReplay, TheSeedsGivenRun) {
  const char* one = std::getenv("SYW_OUTBOX_SIMULATION_SEED");
  const char* many = std::getenv("SYW_OUTBOX_SIMULATION_SEEDS");
  if (!one && !many) GTEST_SKIP() << "no SYW_OUTBOX_SIMULATION_SEED(S)";
  const unsigned long long first = one ? std::strtoull(one, nullptr, 10) : 0;
  const unsigned long long end = one ? first + 1 : std::strtoull(many, nullptr, 10);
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
