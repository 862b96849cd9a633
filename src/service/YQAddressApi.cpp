/*
 * Asks the service for the provinces, or for the cities of one province, and hands the mapped list
 * to the caller's handler. Each method pairs a constant operation with a function that turns the
 * JSON answer into records, and leaves the sending to request().
 */
#include "service/YQAddressApi.h"

#include <utility>

#include "service/YQApiReplies.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;

// name, verb, path, prefix (0 account), token
// clang-format off
const YQApiOperation kGetProvinces{"getProvincesWithDoneHandler:", Verb::Get, "account/%@/provinces", 0, false};
// Both paths hold one more %@ than the arguments passed below: the provinces pass none, the cities
// only the province id.
const YQApiOperation kGetCities{"getCitiesWithProvinceId:doneHandler:", Verb::Get, "account/%@/provinces/%@/cities", 0, false};
// clang-format on
}  // namespace

void YQAddressApi::getProvincesWithDoneHandler(
    std::function<void(std::optional<Provinces>)> doneHandler) {
  // Without a handler nobody could receive the list, so no request is sent.
  if (!doneHandler) return;
  using Result = std::optional<Provinces>;
  request<Result>(kGetProvinces, {}, std::nullopt,
                  {std::nullopt,
                   [](const json& answer) {
                     return YQApiReplies::list<YQProvinceModel>(kGetProvinces, answer);
                   }},
                  std::move(doneHandler));
}

void YQAddressApi::getCitiesWithProvinceId(const std::optional<std::string>& provinceId,
                                           std::function<void(std::optional<Cities>)> doneHandler) {
  // A missing province id also ends here without calling the handler, so a caller must not wait
  // for an answer in that case.
  if (!provinceId || !doneHandler) return;
  using Result = std::optional<Cities>;
  request<Result>(
      kGetCities, {*provinceId}, std::nullopt,
      {std::nullopt,
       [](const json& answer) { return YQApiReplies::list<YQCityModel>(kGetCities, answer); }},
      std::move(doneHandler));
}
