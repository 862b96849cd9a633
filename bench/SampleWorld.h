// The sample service in a folder of its own, with a configuration that points the `syw`
// program (beside the benchmarks in the build folder) at it, and a way to run that program as a
// person would, for the benchmarks that measure the program itself.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/SampleService.h"

namespace samplebench {

namespace fs = std::filesystem;

fs::path programPath();

// What one run of the program used.
struct Usage {
  bool ok = false;
  double cpuSeconds = 0;
  long peakKiB = 0;
  std::size_t libraries = 0;
  bool ffmpeg = false;
  bool cairo = false;
};

// Runs `syw --home HOME` with `input` as its standard input and everything it prints dropped.
Usage runProgram(const fs::path& program, const fs::path& home, const fs::path& config,
                 const std::vector<std::string>& extra = {}, const fs::path& input = "/dev/null");

// The sample service in a folder of its own, and a configuration that points syw at it.
struct StartWorld {
  StartWorld();
  ~StartWorld();

  fs::path folder;
  std::unique_ptr<sywservice::SampleService> service;
  fs::path config;
};

// A home where `sample` signed in (past the launch guide, then the password sign-in), made by
// the program itself at `home`.
void signInSample(StartWorld& world, const fs::path& home);

}  // namespace samplebench
