// Start-up of the `syw` program (beside this benchmark in the build folder) against the sample
// service, from a fresh home to its first screen, idle and ended: the CPU time of the process
// (user + system, counter "cpu_ms") and its peak memory ("max_rss_MiB"). Goal: under 100 ms of
// CPU. The wall time includes waiting for the service.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Folders.h"
#include "server/SampleService.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path programPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "app" / "syw";
}

void BM_SywStartup(benchmark::State& state) {
  const fs::path program = programPath();
  if (!fs::exists(program)) {
    state.SkipWithError("build the syw program first");
    return;
  }
  const fs::path folder = platform::Folders::makeTemporaryHome("syw-startup-bench");
  sywservice::ServiceOptions options;
  options.dataDir = folder / "service";
  options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
  sywservice::SampleService service(options);
  service.start();
  const std::string url = "http://127.0.0.1:" + std::to_string(service.port());
  const fs::path config = folder / "config.json";
  std::ofstream(config) << R"({"service": {"production": ")" << url << R"(", "test": ")" << url
                        << R"("}, "about": {"production": ")" << url << R"(", "test": ")" << url
                        << R"("}, "objectStorage": {"plainHttpHosts": ["127.0.0.1"]}})";

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("SYW_CONFIG=", 0) != 0) environment.emplace_back(*entry);
  }
  environment.push_back("SYW_CONFIG=" + config.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  double cpuSeconds = 0;
  long maxRssKiB = 0;
  int run = 0;
  for (auto _ : state) {
    std::string home = (folder / ("home-" + std::to_string(run++))).string();
    std::string path = program.string();
    std::string homeFlag = "--home";
    std::vector<char*> argv{path.data(), homeFlag.data(), home.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      state.SkipWithError("syw did not start");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("syw failed");
      break;
    }
    cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    maxRssKiB = std::max(maxRssKiB, usage.ru_maxrss);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (state.iterations() > 0) {
    state.counters["cpu_ms"] = cpuSeconds * 1000 / static_cast<double>(state.iterations());
  }
  state.counters["max_rss_MiB"] = static_cast<double>(maxRssKiB) / 1024;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_SywStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
