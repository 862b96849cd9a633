// Start-up of the `syw` program (beside this benchmark in the build folder) against the sample
// service, to its first screen, idle and ended: from a fresh home (the launch guide) and from a
// home where `sample` is signed in (the course map with its pictures from the network). For
// each: the CPU time of the process (user + system, counter "cpu_ms"), its own peak memory
// ("max_rss_MiB", read from the process as it exits: the peak that the kernel reports to the
// parent also counts the parent's memory at the spawn) and the shared libraries it has loaded
// then ("shared_libraries"; "ffmpeg" is 1 when FFmpeg's are among them, "cairo" when the
// renderer's are). Goals: a fresh start under 100 ms of CPU; a signed-in start within 1.5 times
// a fresh one; neither loads FFmpeg or cairo (a start draws nothing). The wall time includes
// waiting for the service.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "SampleWorld.h"

namespace {

using namespace samplebench;

void measureStarts(benchmark::State& state, const std::function<fs::path(StartWorld&, int)>& home) {
  const fs::path program = programPath();
  if (!fs::exists(program)) {
    state.SkipWithError("build the syw program first");
    return;
  }
  StartWorld world;
  double cpuSeconds = 0;
  long peakKiB = 0;
  std::size_t libraries = 0;
  bool ffmpeg = false;
  bool cairo = false;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path where = home(world, run++);
    state.ResumeTiming();
    const Usage usage = runProgram(program, where, world.config);
    if (!usage.ok) {
      state.SkipWithError("syw failed");
      break;
    }
    cpuSeconds += usage.cpuSeconds;
    peakKiB = std::max(peakKiB, usage.peakKiB);
    libraries = std::max(libraries, usage.libraries);
    ffmpeg = ffmpeg || usage.ffmpeg;
    cairo = cairo || usage.cairo;
  }
  if (state.iterations() > 0) {
    state.counters["cpu_ms"] = cpuSeconds * 1000 / static_cast<double>(state.iterations());
  }
  state.counters["max_rss_MiB"] = static_cast<double>(peakKiB) / 1024;
  state.counters["shared_libraries"] = static_cast<double>(libraries);
  state.counters["ffmpeg"] = ffmpeg ? 1 : 0;
  state.counters["cairo"] = cairo ? 1 : 0;
}

void BM_SywStartup(benchmark::State& state) {
  measureStarts(state, [](StartWorld& world, int run) {
    return world.folder / ("home-" + std::to_string(run));
  });
}
BENCHMARK(BM_SywStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

// A home where `sample` signed in, made once by the program itself (past the launch guide, then
// the password sign-in), copied for each start so that every start finds the same home.
void BM_SywStartupSignedIn(benchmark::State& state) {
  fs::path signedIn;
  measureStarts(state, [&](StartWorld& world, int run) {
    if (signedIn.empty()) {
      signedIn = world.folder / "signed-in";
      signInSample(world, signedIn);
    }
    const fs::path home = world.folder / ("home-" + std::to_string(run));
    fs::copy(signedIn, home, fs::copy_options::recursive);
    return home;
  });
}
BENCHMARK(BM_SywStartupSignedIn)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
