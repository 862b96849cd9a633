// Versions and patches, sharing, provinces and cities, feedback, logs, and the cloud video
// service the sample service does not stand in for.
#include "server/Call.h"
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

// Cloud video is an outside service the sample service does not offer.
Answer notOffered(Call&) {
  throw ServiceError(404, "NotFound", "the sample service offers no cloud video");
}
}  // namespace

std::vector<Route> commonRoutes() {
  return {
      {"GET", "/syw/v2/app/versions", Token::None,
       [](Call& call) { return Answer::ok(required(call, "version", "ios", "version")); }},
      {"GET", "/syw/v2/ios/:store_id/update", Token::None,
       [](Call& call) -> Answer {
         throw ServiceError::notFound("patch for " + call.path("store_id"));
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
      {"GET", "/account/v1/signs/qcmvs", Token::Required, notOffered},
      {"GET", "/account/v1/qcapi/wrapper/vod/:name", Token::Required, notOffered},
  };
}

}  // namespace sywservice
