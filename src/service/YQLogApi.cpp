/*
 * Posts the two kinds of statistics through the base class and reduces each answer to a bool.
 */
#include "service/YQLogApi.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kUploadConfigLog{"uploadConfigLog:done:", Verb::Post, "account/%@/statistics/clientlog", 0, true, false, nullptr};
const YQApiOperation kUploadBugLog{"uploadBugLog:done:", Verb::Post, "account/%@/statistics/buglog", 0, true, false, nullptr};
// clang-format on
}  // namespace

// Set at construction, so it already holds for the first request.
YQLogApi::YQLogApi() { cancelsOnDestruction_ = false; }

void YQLogApi::uploadConfigLog(const std::optional<json>& config, std::function<void(bool)> done) {
  if (!config || !done) return;
  // The report is the whole body, whereas uploadBugLog wraps its list under a key.
  request<bool>(kUploadConfigLog, {}, *config, yesOn200(), std::move(done));
}

void YQLogApi::uploadBugLog(const std::optional<json>& logs, std::function<void(bool)> done) {
  if (!logs || !done) return;
  request<bool>(kUploadBugLog, {}, json{{"logInfo", *logs}}, yesOn200(), std::move(done));
}
