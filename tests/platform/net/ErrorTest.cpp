#include <gtest/gtest.h>

#include "platform/net/Error.h"

using platform::Error;

TEST(ErrorTest, CallersBuildErrorsWithTheirOwnInformation) {
  // A rejected token: the caller's code, with the service's answer as user info.
  nlohmann::json answer = {{"code", "InvalidToken"}, {"message", "请重新登录"}};
  Error error(Error::kNetDomain, Error::kUserAuthenticationRequired, "", answer);
  EXPECT_TRUE(error.isNet(-1013));
  EXPECT_EQ(error.userInfo(), answer);
  EXPECT_FALSE(error.resumeData());
  EXPECT_EQ(Error("upload", 0, "鉴权失败", {{"reason", "鉴权失败"}}).text(), "upload 0: 鉴权失败");
}

TEST(ErrorTest, ResumeDataIsReadFromItsKeyOnly) {
  Error error = Error::net(Error::kCancelled);
  EXPECT_FALSE(error.resumeData());
  error.userInfo()["NSURLSessionDownloadTaskResumeData"] = "{\"url\":\"x\"}";
  EXPECT_EQ(error.resumeData(), "{\"url\":\"x\"}");
  error.userInfo()["NSURLSessionDownloadTaskResumeData"] = 7;
  EXPECT_FALSE(error.resumeData());
  // User info that is not an object is not kept.
  EXPECT_TRUE(Error("d", 1, "", nlohmann::json::array()).userInfo().is_object());
}
