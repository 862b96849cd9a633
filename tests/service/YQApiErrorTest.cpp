/*
 * Checks how the JSON of an error answer becomes a number and an optional message, including for
 * JSON of the wrong shape.
 */
#include <gtest/gtest.h>

#include <vector>

#include "service/YQApiError.h"

namespace yq_api_error_test {

using nlohmann::json;

TEST(YQApiErrorTest, CodesFollowTheServiceTable) {
  // Codes match by exact spelling: "NotFound" gives 7 but "notfound" gives 0, the number for
  // whatever is not recognised. A numeric code such as 6 is not passed through.
  const std::vector<std::pair<json, int64_t>> cases = {
      {"InvalidToken", 1},
      {"ValidationError", 2},
      {"AccountNotExist", 3},
      {"InvalidPassword", 4},
      {"InvalidSMSCode", 5},
      {"NotFound", 7},
      {"AccountHasExist", 8},
      {"MobileHasBinded", 9},
      {"EmptyPassword", 10},
      {"VerifyTimesExceeded", 11},
      {"EmptyBabyChannel", 12},
      {"UserNotBuy", 13},
      {"notfound", 0},
      {"", 0},
      {6, 0},
      {nullptr, 0},
  };
  for (const auto& [code, number] : cases) {
    YQApiError error(json{{"code", code}, {"message", "出错了"}});
    EXPECT_EQ(error.code(), number) << code.dump();
    EXPECT_EQ(error.message(), "出错了");
  }
}

TEST(YQApiErrorTest, MissingFieldsGiveZeroAndNoMessage) {
  EXPECT_EQ(YQApiError(json::object()).code(), 0);
  EXPECT_EQ(YQApiError(json::object()).message(), std::nullopt);
  // A message that is not a string counts as missing; it is not converted to "5".
  EXPECT_EQ(YQApiError(json{{"message", 5}}).message(), std::nullopt);
  EXPECT_EQ(YQApiError(json::array()).code(), 0);
  EXPECT_EQ(YQApiError(nullptr).code(), 0);
}

}  // namespace yq_api_error_test
