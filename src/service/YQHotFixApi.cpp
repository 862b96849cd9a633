/*
 * Fetches the patch information for the app store id in the configuration and hands the JSON on
 * undecoded.
 */
#include "service/YQHotFixApi.h"

#include "platform/base/Config.h"

using nlohmann::json;

namespace {
const YQApiOperation kCheckPatchUpdate{
    "checkPatchUpdate:", YQApiOperation::Verb::Get, "syw/%@/ios/%@/update", 1, false, false,
    "request error:%@"};
}  // namespace

void YQHotFixApi::checkPatchUpdate(std::function<void(json)> done) {
  if (!done) return;
  const auto storeId = platform::Config::shared().string("appStoreId");
  // Both readers return the body untouched, so an error status still delivers its JSON; nullptr is
  // the result without an answer.
  request<json>(kCheckPatchUpdate, {storeId}, std::nullopt,
                {nullptr, [](const json& object) { return object; },
                 [](int, const json& object) { return object; }},
                std::move(done));
}
