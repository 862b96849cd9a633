// Versions and patches, sharing, provinces and cities, feedback, logs, and the cloud video
// lookups for the sample's own media.
#include "server/Call.h"
#include "server/MediaFolder.h"
#include "server/PatchOffer.h"
#include "server/ServiceCrypto.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// Keeps what a client reports (feedback, device and failure logs).
Answer keep(Call& call, const std::string& kind) {
  const std::string id = call.store().newId(kind, 1);
  json report = call.body();
  report[kind + "_id"] = id;
  report["user_id"] = call.userId();
  report["received_at"] = nowText();
  call.store().put(kind, id, report);
  return Answer::ok();
}

json shareOf(Call& call, const std::string& id) {
  return required(call, "share", id, "share information");
}

// The cloud video service's credentials: a signature of this run, the sample's bucket and
// application id, valid for two hours.
Answer cloudVideoSign(Call&) {
  return Answer::ok({{"sign", ServiceCrypto::randomHex(24)},
                     {"bucket", "syw-sample"},
                     {"appid", "1250000001"},
                     {"ttl", 7200}});
}

// The cloud video calls relayed to the cloud service; only the play addresses of the sample's
// own files ("vod_file") are known. An unknown file id is refused as the cloud service refuses
// it: an answer with a non-zero code and no play set.
Answer cloudVideoCall(Call& call) {
  const std::string& name = call.path("name");
  if (name != "DescribeVodPlayUrls") throw ServiceError::notFound("cloud video call " + name);
  const std::string fileId = call.query("fileId").value_or("");
  auto file = call.store().get("vod_file", fileId);
  if (!file) {
    return Answer::ok({{"code", 4000},
                       {"codeDesc", "InvalidParameter"},
                       {"message", "(10008)file does not exist: " + fileId}});
  }
  json playSet = json::array();
  for (const auto& definition : file->value("definitions", json::array())) {
    playSet.push_back(
        {{"definition", definition}, {"url", MediaFolder::address(file->value("file", ""))}});
  }
  return Answer::ok({{"code", 0}, {"codeDesc", "Success"}, {"message", ""}, {"playSet", playSet}});
}
}  // namespace

std::vector<Route> commonRoutes() {
  return {
      {"GET", "/syw/v2/app/versions", Token::None,
       [](Call& call) { return Answer::ok(required(call, "version", "ios", "version")); }},
      {"GET", "/syw/v2/ios/:store_id/update", Token::None,
       [](Call& call) -> Answer {
         // Only a service started with a patch script offers one.
         if (!call.patch()) throw ServiceError::notFound("patch for " + call.path("store_id"));
         return Answer::ok(call.patch()->answer(call.address()));
       }},
      {"GET", "/syw/v2/sharing/app", Token::Required,
       [](Call& call) { return Answer::ok(shareOf(call, "app")); }},
      {"GET", "/syw/v2/sharing/user", Token::Required,
       [](Call& call) {
         json share = shareOf(call, "user");
         if (auto babyId = call.query("baby_id")) {
           share["title"] = ownBaby(call, *babyId).value("name", "") + "的阅读成长";
         }
         return Answer::ok(share);
       }},
      {"GET", "/syw/v1/sharing/user", Token::Required,
       [](Call& call) { return Answer::ok(shareOf(call, "user")); }},
      {"GET", "/account/v1/provinces", Token::None,
       [](Call& call) { return Answer::ok(json(call.store().list("province"))); }},
      {"GET", "/account/v1/provinces/:province_id/cities", Token::None,
       [](Call& call) {
         required(call, "province", call.path("province_id"), "province");
         return Answer::ok(json(call.store().list("city", [&](const json& city) {
           return textOf(city, "province_id") == call.path("province_id");
         })));
       }},
      {"POST", "/account/v1/user/feedback", Token::Required,
       [](Call& call) {
         if (call.text("content").empty()) throw ServiceError::badInput("content", "is empty");
         return keep(call, "feedback");
       }},
      {"POST", "/account/v1/statistics/clientlog", Token::Required,
       [](Call& call) { return keep(call, "clientlog"); }},
      {"POST", "/account/v1/statistics/buglog", Token::Required,
       [](Call& call) {
         call.list("logInfo");
         return keep(call, "buglog");
       }},
      {"GET", "/account/v1/signs/qcmvs", Token::Required, cloudVideoSign},
      {"GET", "/account/v1/qcapi/wrapper/vod/:name", Token::Required, cloudVideoCall},
  };
}

}  // namespace sywservice
