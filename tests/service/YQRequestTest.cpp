/*
 * Checks how a request builder turns a base address, a path and optional JSON into a finished
 * request, and how the access token is stored. The tests build requests without sending them, then
 * read the URL, headers, body and timeout back. The user id, token, production mode and debug flag
 * are process-wide state, so a test sets what it needs before it makes the builder or request that
 * reads it.
 */
#include <gtest/gtest.h>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/TestHome.h"
#include "service/YQAccessToken.h"
#include "service/YQBaseApi.h"
#include "service/YQRequest.h"

namespace yq_request_test {

using nlohmann::json;

// gtest makes a new fixture object for each test, so home is constructed before SetUp runs and
// destroyed after the test body ends.
class YQRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Config::shared().set("service.production", "https://api.prod.example");
    platform::Config::shared().set("service.test", "http://api.test.example");
  }
  platform::testing::TestHome home;
};

TEST_F(YQRequestTest, BaseFollowsTheModeWhenTheBuilderIsMade) {
  // The placeholder is filled by apiVersion(1), which yields "v2", so the path becomes
  // syw/v2/app/versions. The star needs that optional to hold a value.
  const YQServicePath versions("syw/%@/app/versions", {*YQBaseApi::apiVersion(1)});
  YQRequest testBuilder;
  EXPECT_EQ(testBuilder.requestUrl(versions), "http://api.test.example/syw/v2/app/versions");
  // The switch must fall between the two constructors: a builder takes its base when made and
  // keeps it.
  YQGlobalConfig::setProductionMode(true);
  YQRequest productionBuilder;
  EXPECT_EQ(productionBuilder.requestUrl(versions), "https://api.prod.example/syw/v2/app/versions");
  EXPECT_EQ(testBuilder.baseURL(), "http://api.test.example");  // made before the change
  EXPECT_EQ(productionBuilder.source(), "syw-ios");
  EXPECT_EQ(productionBuilder.version(), "v1");
}

// A missing value leaves the setting as it was: "v2" survives the second setVersion, and the
// source stays at its default.
TEST_F(YQRequestTest, SourceAndVersionIgnoreNil) {
  YQRequest builder("http://x");
  builder.setVersion("v2");
  builder.setVersion(std::nullopt);
  builder.setSource(std::nullopt);
  EXPECT_EQ(builder.version(), "v2");
  EXPECT_EQ(builder.source(), "syw-ios");
}

// In a whole path the separators ? = & : @ + $ , ; keep their meaning and pass through. Spaces,
// non-ASCII bytes, a bare % and # are escaped, so "a/100%#top" ends in 100%25%23top.
TEST_F(YQRequestTest, WholePathsAreEscapedOnce) {
  YQRequest builder("http://h");
  struct Case {
    std::string path;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"syw/v2/search/books?source=syw-ios&q=小 猪",
       "http://h/syw/v2/search/books?source=syw-ios&q=%E5%B0%8F%20%E7%8C%AA"},
      {"a/b?x=1&y=2:3@4+5$6,7;8", "http://h/a/b?x=1&y=2:3@4+5$6,7;8"},
      {"a/100%#top", "http://h/a/100%25%23top"},
  };
  for (const auto& c : cases) EXPECT_EQ(builder.requestUrl(c.path), c.url) << c.path;
}

// Here each value is escaped before it fills its placeholder, so separators inside it are escaped
// too: "0&limit=1000" becomes 0%26limit%3D1000 and stays one parameter.
TEST_F(YQRequestTest, ValuesAreEscapedEachOnTheirOwn) {
  YQRequest builder("http://h");
  const std::string format = "syw/%@/babies/%@/contents?offset=%@&q=%@";
  struct Case {
    std::vector<std::string> values;
    std::string url;
  };
  const std::vector<Case> cases = {
      // Ordinary values give the address the whole-path rule gives.
      {{"v2", "b-7_x.1", "0", "abc"}, "http://h/syw/v2/babies/b-7_x.1/contents?offset=0&q=abc"},
      {{"v2", "7", "10", "小猪 佩奇"},
       "http://h/syw/v2/babies/7/contents?offset=10&q=%E5%B0%8F%E7%8C%AA%20%E4%BD%A9%E5%A5%87"},
      // Nothing inside a value can add a segment, a parameter or a fragment.
      {{"v2", "7/../../admin", "0&limit=1000", "a=b#c%d?e+f"},
       "http://h/syw/v2/babies/7%2F..%2F..%2Fadmin/"
       "contents?offset=0%26limit%3D1000&q=a%3Db%23c%25d%3Fe%2Bf"},
  };
  for (const auto& c : cases) {
    // The second value differs in each case, so it tells which one failed.
    EXPECT_EQ(builder.requestUrl(YQServicePath(format, c.values)), c.url) << c.values[1];
  }
  // Path and values agree for ordinary text.
  EXPECT_EQ(YQServicePath("syw/%@/x?q=%@", {"v2", "中 文"}).escaped(),
            YQServicePath("syw/v2/x?q=中 文").escaped());
}

TEST_F(YQRequestTest, HeadersWithoutAndWithToken) {
  YQGlobalConfig::saveUserId("10086");
  YQAccessToken::manager().save("tok-en");
  YQRequest builder("http://h");
  auto plain = builder.get("syw/v2/x", false);
  EXPECT_EQ(plain.method, "GET");
  EXPECT_EQ(plain.timeoutInterval, 30);
  EXPECT_FALSE(plain.body);
  // The exact count proves that no Authorization header slipped in.
  ASSERT_EQ(plain.headers.fields().size(), 2u);
  EXPECT_EQ(plain.valueForHeader("Content-Type"), "application/json");
  EXPECT_EQ(plain.valueForHeader("X-YW-Client-Type"), "syw-ios");

  auto authorized = builder.get("syw/v2/x", true);
  ASSERT_EQ(authorized.headers.fields().size(), 3u);
  auto value = authorized.valueForHeader("Authorization");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->rfind("YWAPI ", 0), 0u);
  // The prefix "YWAPI " is six characters long; what follows is the Base64 form of user id, colon,
  // token.
  EXPECT_EQ(platform::Crypto::base64Decode(value->substr(6)), "10086:tok-en");
}

// The 131 bytes of credentials give 176 Base64 characters, well past the 76 at which MIME-style
// encoders break lines. A line break would spoil the header.
TEST_F(YQRequestTest, LongCredentialsStayOnOneLine) {
  YQGlobalConfig::saveUserId(std::string(40, '7'));
  YQAccessToken::manager().save(std::string(90, 't'));
  auto value = *YQRequest("http://h").post("a", std::nullopt, true).valueForHeader("Authorization");
  EXPECT_EQ(value.find('\n'), std::string::npos);
  EXPECT_EQ(value.find('\r'), std::string::npos);
  EXPECT_EQ(platform::Crypto::base64Decode(value.substr(6)),
            std::string(40, '7') + ":" + std::string(90, 't'));
}

// With neither saved, both sides of the colon are empty.
TEST_F(YQRequestTest, MissingUserOrTokenStillSendsTheHeader) {
  auto value = YQRequest("http://h").get("a", true).valueForHeader("Authorization");
  ASSERT_TRUE(value);
  EXPECT_EQ(platform::Crypto::base64Decode(value->substr(6)), ":");
}

TEST_F(YQRequestTest, BodiesAreCompactJSON) {
  YQRequest builder("http://h");
  EXPECT_FALSE(builder.post("a", std::nullopt, false).body);
  const json params = {{"name", "小明"}, {"ids", {1, 2}}};
  for (auto request : {builder.post("a", params, false), builder.put("a", params, false),
                       builder.del("a", params, false)}) {
    ASSERT_TRUE(request.body);
    // Comparing parsed values leaves the order of keys free.
    EXPECT_EQ(json::parse(*request.body), params);
    EXPECT_EQ(request.body->find('\n'), std::string::npos);
    EXPECT_EQ(request.valueForHeader("Content-Type"), "application/json");
  }
  EXPECT_EQ(builder.put("a", params, false).method, "PUT");
  EXPECT_EQ(builder.del("a", std::nullopt, false).method, "DELETE");
}

TEST_F(YQRequestTest, DebugLogMasksSecrets) {
  std::vector<std::string> lines;
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  YQRequest builder("http://h");
  builder.post("account/v1/login?sign=abc123&x=1",
               json{{"mobile", "139"}, {"password", "hunter22"}}, false);
  // Building a request is enough to log it, but only with the debug flag on.
  EXPECT_TRUE(lines.empty());  // debug flag off
  YQGlobalConfig::setEnableDebug(true);
  builder.post("account/v1/login?sign=abc123&x=1",
               json{{"mobile", "139"}, {"password", "hunter22"}}, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("request data:", 0), 0u);
  EXPECT_NE(lines[0].find("139"), std::string::npos);
  EXPECT_EQ(lines[0].find("hunter22"), std::string::npos);
  // Only the value of sign is masked; x=1 stays readable.
  EXPECT_EQ(lines[1], "request url:http://h/account/v1/login?sign=******&x=1");
}

TEST_F(YQRequestTest, EncodeAndDecodeQueryValues) {
  const std::string text = "syw://yw/course?course_id=1&a=b c/d";
  auto encoded = YQRequest::encodeUrlString(text);
  ASSERT_TRUE(encoded);
  for (char c : std::string(" &=/?:")) EXPECT_EQ(encoded->find(c), std::string::npos) << c;
  EXPECT_EQ(*encoded, "syw%3A%2F%2Fyw%2Fcourse%3Fcourse_id%3D1%26a%3Db%20c%2Fd");
  // Decoding takes the optional as encoding returned it, and restores the text exactly.
  EXPECT_EQ(YQRequest::decodeUrlString(encoded), text);
  EXPECT_EQ(YQRequest::encodeUrlString(std::nullopt), std::nullopt);
  EXPECT_EQ(YQRequest::decodeUrlString(std::nullopt), std::nullopt);
}

TEST_F(YQRequestTest, AccessTokenSaveIgnoresNilAndClearForgets) {
  auto& token = YQAccessToken::manager();
  EXPECT_EQ(token.accessToken(), std::nullopt);
  token.save("abc");
  token.save(std::nullopt);
  // The token has to be readable after the restart, and saving nothing must not have erased it.
  home.restart();
  EXPECT_EQ(token.accessToken(), "abc");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("kYQAccessTokenKey"), "abc");
  token.clear();
  EXPECT_EQ(token.accessToken(), std::nullopt);
}

}  // namespace yq_request_test
