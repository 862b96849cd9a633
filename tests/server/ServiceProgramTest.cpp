// The syw-service program as scripts/run uses it: it says where it listens, answers there,
// and ends cleanly on SIGTERM; and scripts/run itself on a home in use and on a ready build.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/HomeLock.h"
#include "platform/testing/TestHome.h"

extern char** environ;

namespace servertest {
namespace {

// Starts `program` with the arguments; its standard output comes through `output`.
pid_t startProgram(const std::vector<std::string>& arguments, FILE** output,
                   std::string program = SYW_SERVICE_PROGRAM) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  *output = fdopen(pipeEnds[0], "r");
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ServiceProgramTest, ListensOnLoopbackAndStopsOnSigterm) {
  platform::testing::TestHome home;
  FILE* output = nullptr;
  const pid_t pid =
      startProgram({"--data", (home.path() / "service").string(), "--port", "0"}, &output);
  ASSERT_GT(pid, 0);
  ASSERT_NE(output, nullptr);
  char line[512] = {};
  ASSERT_NE(fgets(line, sizeof line, output), nullptr);
  const std::string said = line;
  const std::string prefix = "syw-service: listening on http://127.0.0.1:";
  ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
  const int port = std::stoi(said.substr(prefix.size()));

  httplib::Client client("127.0.0.1", port);
  auto result = client.Get("/syw/v2/app/versions");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);

  kill(pid, SIGTERM);
  EXPECT_EQ(waitForExit(pid), 0);
  fclose(output);
}

TEST(ServiceProgramTest, HelpAndBadArguments) {
  FILE* output = nullptr;
  pid_t pid = startProgram({"--help"}, &output);
  ASSERT_GT(pid, 0);
  char line[512] = {};
  ASSERT_NE(fgets(line, sizeof line, output), nullptr);
  EXPECT_EQ(std::string(line).rfind("usage: syw-service", 0), 0u);
  EXPECT_EQ(waitForExit(pid), 0);
  fclose(output);
  pid = startProgram({"--port", "nope"}, &output);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(waitForExit(pid), 2);
  fclose(output);
}

// A second scripts/run on a home in use starts nothing (no sample service over the data of the
// one running) and ends as a second syw does.
TEST(ServiceProgramTest, ScriptsRunOnAHomeInUseStartsNothing) {
  platform::testing::TestHome home;
  const auto inUse = home.path() / "in-use";
  auto lock = platform::HomeLock::take(inUse);
  ASSERT_TRUE(lock);
  FILE* output = nullptr;
  const pid_t pid = startProgram({"--home", inUse.string()}, &output, SYW_RUN_SCRIPT);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(waitForExit(pid), 3);
  fclose(output);
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(inUse)) {
    made.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(made, std::vector<std::string>{platform::HomeLock::kFileName});
}

// With SYW_RUN_BUILD, scripts/run runs the programs that folder holds as they are, and builds
// nothing: a folder without them is named, not built in.
TEST(ServiceProgramTest, ScriptsRunWithAReadyBuildRunsWhatIsThere) {
  platform::testing::TestHome home;
  const auto ready = home.path() / "ready";
  const auto empty = home.path() / "empty";
  std::filesystem::create_directories(ready / "app");
  std::filesystem::create_directories(empty);
  const auto syw = ready / "app" / "syw";
  std::ofstream(syw) << "#!/bin/sh\necho \"ready syw ran\"\n";
  std::filesystem::permissions(syw, std::filesystem::perms::owner_all);
  struct Case {
    std::filesystem::path build;
    int status;
    bool ran;
  };
  for (const Case& run : {Case{ready, 0, true}, Case{empty, 1, false}}) {
    SCOPED_TRACE(run.build.string());
    ASSERT_EQ(setenv("SYW_RUN_BUILD", run.build.c_str(), 1), 0);
    FILE* output = nullptr;
    const pid_t pid =
        startProgram({"--home", (home.path() / "home").string(), "--service", "http://127.0.0.1:9"},
                     &output, SYW_RUN_SCRIPT);
    unsetenv("SYW_RUN_BUILD");
    ASSERT_GT(pid, 0);
    std::string said;
    char line[512];
    while (fgets(line, sizeof line, output)) said += line;
    fclose(output);
    EXPECT_EQ(waitForExit(pid), run.status);
    EXPECT_EQ(said.find("ready syw ran") != std::string::npos, run.ran) << said;
    EXPECT_FALSE(std::filesystem::exists(run.build / "CMakeCache.txt"));
    EXPECT_FALSE(std::filesystem::exists(run.build / "build.ninja"));
  }
}

}  // namespace
}  // namespace servertest
