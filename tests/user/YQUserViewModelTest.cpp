/*
 * Checks that a loaded profile is both handed to the block and stored, while a failed load hands
 * over null and leaves the stored profile alone.
 */
#include <gtest/gtest.h>

#include "UserTestWorld.h"
#include "user/YQUserViewModel.h"

using platform::testing::FakeAnswer;
using usertest::UserWorld;

namespace {

TEST(YQUserViewModelTest, StoresTheLoadedProfileAndKeepsTheStoredOneOnFailure) {
  UserWorld world;
  world.service.on("GET", "/account/v1/userinfo",
                   std::vector<FakeAnswer>{
                       FakeAnswer::json({{"userInfo", {{"user_id", "9"}, {"user_name", "新"}}}}),
                       FakeAnswer::json({{"code", "x"}}, 500)});
  YQUserViewModel model;
  std::vector<std::shared_ptr<YQUserModel>> answers;
  // Each call waits for its own answer, which ties the first to the profile and the second to the
  // 500.
  for (int call = 0; call < 2; ++call) {
    model.getUserInfo([&](std::shared_ptr<YQUserModel> user) { answers.push_back(user); });
    ASSERT_TRUE(
        world.waitFor([&] { return answers.size() == static_cast<std::size_t>(call + 1); }));
  }
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->user_name, "新");
  EXPECT_FALSE(answers[1]);
  EXPECT_EQ(YQGlobalConfig::user()->user_name, "新");
  // Without a block the profile is still stored.
  model.getUserInfo(nullptr);
  // The third request shows that a null block does not stop the call from being sent.
  ASSERT_TRUE(world.waitForRequests("GET", "/account/v1/userinfo", 3));
}

}  // namespace
