/*
 * Runs the feedback, storage, signature, wrapper and sharing calls of YQCommonApi through shared
 * tables against a fake service. A row ties a call to the method, address and body it must send,
 * and to the results it must report for a good answer and for failures. Small adapters turn a
 * Report into the callback shape a call expects, so that JSON answers and plain flags can be
 * compared in the same way. The JSON constants mostly serve as both the answer served and the
 * result expected, which requires the calls to pass answers on unchanged. A second table leaves
 * out required arguments and expects no request.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "service/YQCommonApi.h"

namespace yq_common_api_test {

using apitables::Report;
using nlohmann::json;
using platform::testing::FakeAnswer;
using Row = apitables::Row<YQCommonApi>;
using ApiCall = std::function<void(YQCommonApi&, apitables::Report)>;

namespace {

using YQCommonApiTest = apitables::ApiTableTest;

// Passes the answer on untouched, so a call that fails by handing over null is seen by the table
// as JSON null. The report is copied into the lambda because the reference may be gone by the time
// the callback runs.
auto answerDone(const Report& report) {
  return [report](json answer) { report(std::move(answer)); };
}
// The flag turns into a JSON boolean here, to match the true and false in the rows.
auto flagDone(const Report& report) {
  return [report](bool flag) { report(flag); };
}

// Well-formed JSON on purpose: rows serve it with 400, 403 or 404 and expect false or null, so an
// error status must win over a body that could be decoded.
const json kDenied = {{"code", "ValidationError"}, {"message", "不可以"}};
// Nested, and with keys in mixed case; since it is also the expected result, neither the structure
// nor the spelling of the keys may change on the way.
const json kStorage = {{"bucket", "syw-video"},
                       {"endpoint", "oss-cn-hangzhou.example.com"},
                       {"domain", "https://video.example"},
                       {"Credentials",
                        {{"AccessKeyId", "id"},
                         {"AccessKeySecret", "secret"},
                         {"SecurityToken", "sts"},
                         {"Expiration", "2026-12-14T12:00:00Z"}}}};
// ttl is a number and has to stay one, as the comparison is made on JSON values and 600 does not
// equal "600".
const json kSignature = {{"sign", "c2lnbg=="}, {"bucket", "vod"}, {"appid", "1250"}, {"ttl", 600}};
// json::array says outright that playSet is a list with one object, instead of leaving nlohmann to
// infer that from the nesting of the braces.
const json kPlayUrls = {
    {"code", 0},
    {"playSet", json::array({json{{"definition", 10}, {"url", "https://vod.example/10.mp4"}}})}};
const json kShare = {{"share_url", "https://www.example/share?u=7"},
                     {"share_img", "https://img.example/s.png"},
                     {"title", "我的阅读"},
                     {"message", "一起读绘本"}};
// These calls word their failure line with a blank before the comma.
std::string spacedLog(const std::string& name) { return "request error:* ,at:" + name; }

}  // namespace

TEST_F(YQCommonApiTest, EveryOperationSendsItsRowAndDecodesItsAnswers) {
  // Rows for the same call differ in one respect, such as the shape of the answer. An array is
  // passed on as it is by getAliyunOSSSDKInfo but becomes null in getTCCloudSDKInfo, which accepts
  // the same data only as an object. The log pattern comes last and may be left out, as the
  // getTCCloudSDKInfo rows do. The fetching calls send no body, hence nullptr in that column.
  const std::vector<Row> rows = {
      {"sendFeedback",
       [](YQCommonApi& api, Report r) {
         // A missing contact is sent as an empty string, not dropped, and the extras land beside
         // content at the top level of the body. An empty 201 is enough for true: success needs no
         // body to decode.
         api.sendFeedback("读不懂", std::nullopt,
                          json{{"model", "phone"}, {"system", "14.2"}, {"app_version", "2.0"}},
                          flagDone(r));
       },
       "POST",
       "/account/v1/user/feedback",
       true,
       {{"content", "读不懂"},
        {"contact", ""},
        {"model", "phone"},
        {"system", "14.2"},
        {"app_version", "2.0"}},
       FakeAnswer::empty(201),
       true,
       FakeAnswer::json(kDenied, 400),
       false,
       false,
       spacedLog("sendFeedback:contact:extend:done:")},
      {"sendFeedback whose extras name the contact",
       [](YQCommonApi& api, Report r) {
         api.sendFeedback("读不懂", "typed@example.com", json{{"contact", "extra@example.com"}},
                          flagDone(r));
       },
       "POST",
       "/account/v1/user/feedback",
       true,
       {{"content", "读不懂"}, {"contact", "extra@example.com"}},
       FakeAnswer::json(json::object()),
       true,
       FakeAnswer::json(kDenied, 400),
       false,
       false,
       spacedLog("sendFeedback:contact:extend:done:")},
      {"getAliyunOSSSDKInfo",
       [](YQCommonApi& api, Report r) { api.getAliyunOSSSDKInfo(answerDone(r)); }, "GET",
       "/account/v1/aliyunstss/ossv", true, nullptr, FakeAnswer::json(kStorage), kStorage,
       FakeAnswer::json(kDenied, 403), nullptr, nullptr, spacedLog("getAliyunOSSSDKInfo:")},
      {"getAliyunOSSSDKInfo answered with an array",
       [](YQCommonApi& api, Report r) { api.getAliyunOSSSDKInfo(answerDone(r)); }, "GET",
       "/account/v1/aliyunstss/ossv", true, nullptr, FakeAnswer::json(json::array({kStorage})),
       json::array({kStorage}), FakeAnswer::json(kDenied, 404), nullptr, nullptr,
       spacedLog("getAliyunOSSSDKInfo:")},
      {"getTCCloudSDKInfo",
       [](YQCommonApi& api, Report r) { api.getTCCloudSDKInfo(answerDone(r)); }, "GET",
       "/account/v1/signs/qcmvs", true, nullptr, FakeAnswer::json(kSignature), kSignature,
       FakeAnswer::json(kDenied, 403), nullptr, nullptr},
      {"getTCCloudSDKInfo answered with an array",
       [](YQCommonApi& api, Report r) { api.getTCCloudSDKInfo(answerDone(r)); }, "GET",
       "/account/v1/signs/qcmvs", true, nullptr, FakeAnswer::json(json::array({kSignature})),
       nullptr, FakeAnswer::json(kDenied, 403), nullptr, nullptr},
      {"getTCCloudApiResponseWithName without a query",
       [](YQCommonApi& api, Report r) {
         // Without a query the address ends at the name, with no trailing question mark.
         api.getTCCloudApiResponseWithName("DescribeVodPlayUrls", std::nullopt, answerDone(r));
       },
       "GET", "/account/v1/qcapi/wrapper/vod/DescribeVodPlayUrls", true, nullptr,
       FakeAnswer::json(kPlayUrls), kPlayUrls, FakeAnswer::json(kDenied, 404), nullptr, nullptr,
       "request error:*, at:getTCCloudApiResponseWithName:queryString:done:"},
      {"getTCCloudApiResponseWithName with a query",
       [](YQCommonApi& api, Report r) {
         api.getTCCloudApiResponseWithName("DescribeVodPlayUrls", "fileId=7", answerDone(r));
       },
       "GET", "/account/v1/qcapi/wrapper/vod/DescribeVodPlayUrls?fileId=7", true, nullptr,
       FakeAnswer::json(kPlayUrls), kPlayUrls, FakeAnswer::json(kDenied, 404), nullptr, nullptr},
      {"getTCCloudApiResponseWithName whose values hold address characters",
       [](YQCommonApi& api, Report r) {
         // The slash in the name becomes %2F, so it stays within one path segment. In the query, &
         // still parts the pairs and the first = parts key from value, while the rest of a value
         // is escaped: "a b#c" becomes a%20b%23c and "1?x=2" becomes 1%3Fx%3D2. A pair without =,
         // here flag, gets none added. Escaping the query as a whole would destroy its separators;
         // not escaping it would let # cut the address short.
         api.getTCCloudApiResponseWithName("Describe/Urls", "fileId=a b#c&next=1?x=2&flag",
                                           answerDone(r));
       },
       "GET", "/account/v1/qcapi/wrapper/vod/Describe%2FUrls?fileId=a%20b%23c&next=1%3Fx%3D2&flag",
       true, nullptr, FakeAnswer::json(kPlayUrls), kPlayUrls, FakeAnswer::json(kDenied, 404),
       nullptr, nullptr},
      {"getShareAppInfo", [](YQCommonApi& api, Report r) { api.getShareAppInfo(answerDone(r)); },
       "GET", "/syw/v2/sharing/app", true, nullptr, FakeAnswer::json(kShare), kShare,
       FakeAnswer::json(kDenied, 404), nullptr, nullptr, spacedLog("getShareAppInfo:")},
      {"getShareUserInfoWithBabyId without a child",
       [](YQCommonApi& api, Report r) {
         // The child decides the path as well as the query: without one the call goes to v1 with
         // no parameters, with "12" it goes to v2 with baby_id=12.
         api.getShareUserInfoWithBabyId(std::nullopt, answerDone(r));
       },
       "GET", "/syw/v1/sharing/user", true, nullptr, FakeAnswer::json(kShare), kShare,
       FakeAnswer::json(kDenied, 404), nullptr, nullptr,
       spacedLog("getShareUserInfoWithBabyId:done:")},
      {"getShareUserInfoWithBabyId with a child",
       [](YQCommonApi& api, Report r) { api.getShareUserInfoWithBabyId("12", answerDone(r)); },
       "GET", "/syw/v2/sharing/user?baby_id=12", true, nullptr, FakeAnswer::json(kShare), kShare,
       FakeAnswer::json(kDenied, 404), nullptr, nullptr,
       spacedLog("getShareUserInfoWithBabyId:done:")},
  };
  // The template argument can be deduced here because rows is a typed vector; a bare braced list
  // would need it written out.
  runTable(rows);
}

// A missing callback counts as a missing argument, even for calls that take nothing else.
TEST_F(YQCommonApiTest, AMissingRequiredArgumentSendsNothing) {
  using Call = std::pair<std::string, std::function<void(YQCommonApi&, Report)>>;
  const std::vector<Call> calls = {
      {"sendFeedback: no content",
       [](YQCommonApi& api, Report r) {
         api.sendFeedback(std::nullopt, "c", std::nullopt, flagDone(r));
       }},
      {"sendFeedback: no done",
       [](YQCommonApi& api, Report) { api.sendFeedback("text", "c", std::nullopt, nullptr); }},
      {"getAliyunOSSSDKInfo: no done",
       [](YQCommonApi& api, Report) { api.getAliyunOSSSDKInfo(nullptr); }},
      {"getTCCloudSDKInfo: no done",
       [](YQCommonApi& api, Report) { api.getTCCloudSDKInfo(nullptr); }},
      {"getTCCloudApiResponseWithName: no name",
       [](YQCommonApi& api, Report r) {
         // The query is present, so the missing name alone must stop the call; the name forms the
         // last part of the path.
         api.getTCCloudApiResponseWithName(std::nullopt, "fileId=7", answerDone(r));
       }},
      {"getShareAppInfo: no done", [](YQCommonApi& api, Report) { api.getShareAppInfo(nullptr); }},
      {"getShareUserInfoWithBabyId: no done",
       [](YQCommonApi& api, Report) { api.getShareUserInfoWithBabyId("12", nullptr); }},
  };
  // A complete call that does send a request, as its row in the table above shows. It gives
  // expectNothingSent something known to reach the service, to set against the calls that must
  // stay silent.
  const ApiCall sentinel = [](YQCommonApi& api, Report r) { api.getShareAppInfo(answerDone(r)); };
  expectNothingSent(calls, sentinel);
}

}  // namespace yq_common_api_test
