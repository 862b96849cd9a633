// The syw-service program as scripts/run uses it: it says where it listens, answers there,
// and ends cleanly on SIGTERM; and scripts/run itself on a home in use.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

}  // namespace
}  // namespace servertest
