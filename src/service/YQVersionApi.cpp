/*
 * Fetches the latest application version with one GET sent without a token and turns the answer
 * into a YQVersionModel, or null when that cannot be done.
 */
#include "service/YQVersionApi.h"

#include "platform/base/Log.h"

using nlohmann::json;

namespace {
const YQApiOperation kGetLatestVersion{
    "getLatestVersion:", YQApiOperation::Verb::Get, "syw/%@/app/versions", 1, false, false,
    "request error:%@"};
}  // namespace

void YQVersionApi::getLatestVersion(std::function<void(std::shared_ptr<YQVersionModel>)> done) {
  if (!done) return;
  using Result = std::shared_ptr<YQVersionModel>;
  request<Result>(kGetLatestVersion, {}, std::nullopt,
                  {nullptr,
                   [](const json& object) -> Result {
                     // Checked first, so that only a dictionary that fails to parse writes a log
                     // line; an answer of another kind gives null silently.
                     if (!object.is_object()) return nullptr;
                     std::string error;
                     auto version = YQVersionModel::fromJSON(object, &error);
                     if (!version) {
                       platform::Log::error(std::string(kGetLatestVersion.name) + " " + error);
                     }
                     return version;
                   }},
                  std::move(done));
}
