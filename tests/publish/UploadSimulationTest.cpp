#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UploadSimulation.h"

// Seeded schedules of faults at every call and program ends at random points (see
// UploadSimulation); the fuzz target upload_simulation runs many thousands more. A failing
// schedule names its seed: UploadSimulation::run(seed) replays it.
class UploadSimulationTest : public ::testing::TestWithParam<int> {};

// Batches small enough that each shard of the suite (which takes every sixth test) runs two of
// them within a minute on a loaded machine.
TEST_P(UploadSimulationTest, EachPostEndsPublishedOnceOrRefusedAndSavedWithNothingLeft) {
  constexpr int kSeedsPerBatch = 17;
  for (int seed = GetParam() * kSeedsPerBatch; seed < (GetParam() + 1) * kSeedsPerBatch; ++seed) {
    const std::string broken = UploadSimulation::run(static_cast<std::uint64_t>(seed));
    EXPECT_TRUE(broken.empty()) << broken;
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, UploadSimulationTest, ::testing::Range(0, 12));

// Replays the schedule of SYW_SIMULATION_SEED (with SYW_SIMULATION_VERBOSE=1 to see what it did).
TEST(UploadSimulationReplay, TheSeedGivenReplays) {
  const char* seed = std::getenv("SYW_SIMULATION_SEED");
  if (!seed) GTEST_SKIP() << "no SYW_SIMULATION_SEED";
  const std::string broken = UploadSimulation::run(std::strtoull(seed, nullptr, 10));
  EXPECT_TRUE(broken.empty()) << broken;
}
