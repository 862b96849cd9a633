// The object-storage settings and temporary credentials for the sample bucket.
#include "server/Call.h"
#include "server/MediaFolder.h"
#include "server/StorageStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using Token = Route::Token;

// Builds the table afresh on each call. Its single entry demands a token because the handler
// issues credentials for call.userId(), and it does so on each request, with no copy kept here.
std::vector<Route> storageRoutes() {
  return {
      {"GET", "/account/v1/aliyunstss/ossv", Token::Required,
       [](Call& call) {
         const std::string bucket = StorageStore::kBucket;
         // With bucket "b" the domain is the service host followed by "/b".
         return Answer::ok(
             {{"bucket", bucket},
              {"endpoint", StorageStore::kServiceHostPlaceholder},
              {"domain", std::string(MediaFolder::kServicePlaceholder) + "/" + bucket},
              {"Credentials", StorageStore::issueCredentials(call.store(), call.userId())}});
       }},
  };
}

}  // namespace sywservice
