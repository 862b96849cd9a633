#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/HomeLock.h"
#include "platform/testing/TestHome.h"

using platform::HomeLock;

TEST(HomeLock, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
  platform::testing::TestHome home;
  const auto folder = home.path() / "home";
  auto first = HomeLock::take(folder);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(folder / HomeLock::kFileName));
  EXPECT_FALSE(HomeLock::take(folder)) << "a second holder is refused";

  // Another process is refused too, and takes it once the first holder has let go.
  auto triesInChild = [&] {
    const pid_t child = fork();
    if (child == 0) _exit(HomeLock::take(folder) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(triesInChild());
  first.reset();
  EXPECT_TRUE(triesInChild());
  EXPECT_TRUE(HomeLock::take(folder));
}

// A home that cannot be locked says why: another holder, or the path and the system's error.
TEST(HomeLock, AFailureSaysWhatFailed) {
  platform::testing::TestHome home;
  const auto folder = home.path() / "home";
  auto first = HomeLock::take(folder);
  ASSERT_TRUE(first);
  std::string failure;
  EXPECT_FALSE(HomeLock::take(folder, &failure));
  EXPECT_EQ(failure, HomeLock::kHeldByAnother);

  // A home inside a file cannot be made.
  const auto file = home.path() / "a-file";
  std::ofstream(file) << "x";
  failure.clear();
  EXPECT_FALSE(HomeLock::holdForProcess(file / "home", &failure));
  EXPECT_NE(failure.find((file / "home").string()), std::string::npos) << failure;
  EXPECT_NE(failure.find("Not a directory"), std::string::npos) << failure;
  EXPECT_EQ(failure.find(HomeLock::kHeldByAnother), std::string::npos) << failure;
}

// The program's hold lasts through its end: still held while the process exits (its atexit
// handlers run after main's locals are gone), let go once it has ended.
TEST(HomeLock, TheProcesssHoldLastsUntilTheProcessHasEnded) {
  platform::testing::TestHome home;
  static std::filesystem::path folder;
  folder = home.path() / "home";
  const pid_t child = fork();
  if (child == 0) {
    if (!HomeLock::holdForProcess(folder)) _exit(2);
    std::atexit([] { _exit(HomeLock::take(folder) ? 1 : 0); });
    std::exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "still held as the process exits";
  EXPECT_TRUE(HomeLock::take(folder)) << "let go once it has ended";
}
