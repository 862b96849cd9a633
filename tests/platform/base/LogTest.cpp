/*
 * Checks that debug lines stay out until they are enabled and that secrets are masked in JSON
 * bodies, described requests and address queries. The fixture's sink gathers what is logged, while
 * the masking tests look at returned values directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Log.h"
#include "platform/testing/TestHome.h"

using platform::Log;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setSink([this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  platform::testing::TestHome home;
  std::vector<std::string> lines;
};

TEST_F(LogTest, DebugLinesOnlyWithTheDebugFlag) {
  Log::debug("hidden");
  Log::error("shown");
  Log::setDebugEnabled(true);
  Log::debug("now shown");
  EXPECT_EQ(lines, (std::vector<std::string>{"shown", "now shown"}));
}

TEST_F(LogTest, SecretsAreMaskedAtAnyDepth) {
  // Secrets sit at the top level, in a nested dictionary and in dictionaries inside a list, so
  // masking has to walk the whole value. The mask has the same six stars whatever the length, so t
  // and 1234 look alike, while keys that are not secret, such as mobile and keep, stay readable.
  nlohmann::json body{{"mobile", "13800000000"},
                      {"password", "p@ss"},
                      {"nested", {{"new_password", "x"}, {"old_password", "y"}, {"keep", 1}}},
                      {"list", {{{"smscode", "1234"}}, {{"token", "t"}}}},
                      {"AccessKeySecret", "s"},
                      {"SecurityToken", "st"},
                      {"code", "9999"}};
  auto masked = Log::masked(body);
  EXPECT_EQ(masked["mobile"], "13800000000");
  EXPECT_EQ(masked["password"], "******");
  EXPECT_EQ(masked["nested"]["new_password"], "******");
  EXPECT_EQ(masked["nested"]["old_password"], "******");
  EXPECT_EQ(masked["nested"]["keep"], 1);
  EXPECT_EQ(masked["list"][0]["smscode"], "******");
  EXPECT_EQ(masked["list"][1]["token"], "******");
  EXPECT_EQ(masked["AccessKeySecret"], "******");
  EXPECT_EQ(masked["SecurityToken"], "******");
  EXPECT_EQ(masked["code"], "******");
}

TEST_F(LogTest, LoggedRequestHidesPasswordAndAuthorization) {
  std::string line = Log::describeRequest(
      "POST", "https://api.syw.example/account/v1/login",
      {{"Authorization", "YWAPI MTIzOnNlY3JldA=="}, {"Content-Type", "application/json"}},
      R"({"mobile":"13800000000","password":"hunter2"})");
  EXPECT_EQ(line.find("hunter2"), std::string::npos);
  // The search leaves off the closing == so that it would also find the credentials without their
  // padding.
  EXPECT_EQ(line.find("MTIzOnNlY3JldA"), std::string::npos);
  EXPECT_NE(line.find("13800000000"), std::string::npos);
  EXPECT_NE(line.find("application/json"), std::string::npos);
  EXPECT_NE(line.find("POST https://api.syw.example/account/v1/login"), std::string::npos);
}

TEST_F(LogTest, SecretQueryValuesAreMaskedInAddresses) {
  // Values are replaced in place: the order, the harmless mobile and the bare x, which has no
  // value, stay as they were.
  EXPECT_EQ(Log::maskedURL("https://h.example/a?mobile=138&token=t1&x&code=9"),
            "https://h.example/a?mobile=138&token=******&x&code=******");
  EXPECT_EQ(Log::maskedURL("https://h.example/a"), "https://h.example/a");
}
