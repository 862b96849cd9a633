/*
 * Sends feedback and fetches storage, video and sharing data, handing the JSON answers on without
 * mapping them to records. Each call checks its required arguments, picks a fixed operation row
 * and passes it with the path values to the base class. The relayed video call is the exception:
 * it builds its path at run time from the query text, so it works on a copy of its row and uses
 * `send` directly. The share calls differ only in their row and values and meet in
 * `getShareInfoWithRequest`.
 */
#include "service/YQCommonApi.h"

#include <utility>

#include "platform/base/Text.h"

using nlohmann::json;
using Text = YQCommonApi::Text;

namespace {
using Verb = YQApiOperation::Verb;
// These calls word their failure line with a blank before the comma.
constexpr const char* kSpacedErrorLog = "request error:%@ ,at:%@";

// name, verb, path, prefix (0 account, 1 syw), token, overlay, failure log line
// clang-format off
const YQApiOperation kSendFeedback{"sendFeedback:contact:extend:done:", Verb::Post, "account/%@/user/feedback", 0, true, false, kSpacedErrorLog};
const YQApiOperation kGetAliyunOSSSDKInfo{"getAliyunOSSSDKInfo:", Verb::Get, "account/%@/aliyunstss/ossv", 0, true, false, kSpacedErrorLog};
const YQApiOperation kGetTCCloudSDKInfo{"getTCCloudSDKInfo:", Verb::Get, "account/%@/signs/qcmvs", 0, true};
const YQApiOperation kGetTCCloudApiResponse{"getTCCloudApiResponseWithName:queryString:done:", Verb::Get, "account/%@/qcapi/wrapper/vod/%@", 0, true};
const YQApiOperation kGetShareAppInfo{"getShareAppInfo:", Verb::Get, "syw/%@/sharing/app", 1, true, false, kSpacedErrorLog};
const YQApiOperation kGetShareBabyInfo{"getShareUserInfoWithBabyId:done:", Verb::Get, "syw/%@/sharing/user?baby_id=%@", 1, true, false, kSpacedErrorLog};
// clang-format on
// Without a child the path keeps the request builder's own version, "v1", which is what the
// account prefix gives.
const YQApiOperation kGetShareUserInfo{"getShareUserInfoWithBabyId:done:",
                                       Verb::Get,
                                       "syw/%@/sharing/user",
                                       0,
                                       true,
                                       false,
                                       kSpacedErrorLog};

// Lets any JSON through, arrays and plain values included; the video signature call uses a
// stricter reader that turns everything but an object into null.
json same(const json& answer) { return answer; }
}  // namespace

void YQCommonApi::sendFeedback(const Text& content, const Text& contact,
                               const std::optional<json>& extend, std::function<void(bool)> done) {
  if (!content || !done) return;
  json body = {{"content", *content}, {"contact", contact.value_or("")}};
  if (extend && extend->is_object()) {
    // Copied after the two fixed fields, so an `extend` of {"contact": "x"} replaces the contact
    // given as an argument. An `extend` that is not an object is left out.
    for (auto entry = extend->begin(); entry != extend->end(); ++entry) {
      body[entry.key()] = entry.value();
    }
  }
  request<bool>(kSendFeedback, {}, body, yesOn200(), std::move(done));
}

void YQCommonApi::getAliyunOSSSDKInfo(AnswerDone done) {
  if (!done) return;
  request<json>(kGetAliyunOSSSDKInfo, {}, std::nullopt, {json(), same}, std::move(done));
}

void YQCommonApi::getTCCloudSDKInfo(AnswerDone done) {
  if (!done) return;
  request<json>(kGetTCCloudSDKInfo, {}, std::nullopt,
                {json(), [](const json& answer) { return answer.is_object() ? answer : json(); }},
                std::move(done));
}

void YQCommonApi::getTCCloudApiResponseWithName(const Text& name, const Text& queryString,
                                                AnswerDone done) {
  if (!name || !done) return;
  // The query's "&" and "=" keep their role; each key and value is escaped on its own.
  YQApiOperation operation = kGetTCCloudApiResponse;
  std::string path = operation.path;
  // Values and placeholders must stay in step: the name "a" with the query "fileId=7&x" adds
  // "?%@=%@&%@" to the path and gives the values "a", "fileId", "7", "x".
  std::vector<std::string> values = {*name};
  if (queryString && !queryString->empty()) {
    path += "?";
    const auto pairs = platform::Text::split(*queryString, '&');
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (i > 0) path += "&";
      // Only the first "=" divides a pair: "a=b=c" gives the key "a" and the value "b=c".
      const auto equals = pairs[i].find('=');
      path += "%@";
      values.push_back(pairs[i].substr(0, equals));
      // A key without "=" is sent bare, while "x=" keeps its "=" and sends an empty value.
      if (equals != std::string::npos) {
        path += "=%@";
        values.push_back(pairs[i].substr(equals + 1));
      }
    }
  }
  // The row holds a bare pointer into `path`, so it is set only once the text is complete:
  // appending could move the buffer. `path` must also outlive the `send` call below.
  operation.path = path.c_str();
  // `send` reads the path at once; the callbacks keep only the fixed row.
  send(
      operation, values, std::nullopt,
      [done](int status, const json& answer) { done(status == 200 ? answer : json()); },
      [done](const platform::Error& error) {
        // The fixed row is logged because the pointer in the local copy is no longer valid when
        // this callback runs.
        logFailure(kGetTCCloudApiResponse, error);
        done(json());
      });
}

void YQCommonApi::getShareAppInfo(AnswerDone done) {
  if (!done) return;
  getShareInfoWithRequest(kGetShareAppInfo, {}, std::move(done));
}

void YQCommonApi::getShareUserInfoWithBabyId(const Text& babyId, AnswerDone done) {
  if (!done) return;
  if (babyId) {
    getShareInfoWithRequest(kGetShareBabyInfo, {*babyId}, std::move(done));
  } else {
    getShareInfoWithRequest(kGetShareUserInfo, {}, std::move(done));
  }
}

void YQCommonApi::getShareInfoWithRequest(const YQApiOperation& operation,
                                          const std::vector<std::string>& values, AnswerDone done) {
  request<json>(operation, values, std::nullopt, {json(), same}, std::move(done));
}
