#include "platform/services/SocialShareClient.h"

#include "platform/services/RecordingSocialShareClient.h"
#include "platform/services/SharedClient.h"

namespace platform {

using SharedSocialShareClient = SharedClient<SocialShareClient, RecordingSocialShareClient>;

SocialShareClient& SocialShareClient::shared() { return SharedSocialShareClient::get(); }

void SocialShareClient::install(std::shared_ptr<SocialShareClient> client) {
  SharedSocialShareClient::install(std::move(client));
}

}  // namespace platform
