#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
