// The upload queue's seeded simulation (tests/publish/UploadSimulation): the input is the seed
// of one schedule of faults at every call and program ends; a schedule that breaks an
// invariant prints its seed and stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzHome.h"
#include "tests/publish/UploadSimulation.h"

// Freed memory stays with the allocator for reuse rather than going back to the system after a
// while: each schedule frees and takes much the same memory again, and handing it back costs
// more than a schedule's own work here.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::home();
  std::uint64_t seed = 0;
  std::memcpy(&seed, data, std::min(size, sizeof seed));
  const std::string broken = UploadSimulation::run(seed);
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
