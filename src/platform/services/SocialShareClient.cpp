#include "platform/services/SocialShareClient.h"

#include <mutex>

#include "platform/services/RecordingSocialShareClient.h"

namespace platform {

namespace {
std::mutex gMutex;
std::shared_ptr<SocialShareClient> gShared;
}  // namespace

SocialShareClient& SocialShareClient::shared() {
  std::lock_guard lock(gMutex);
  if (!gShared) gShared = std::make_shared<RecordingSocialShareClient>();
  return *gShared;
}

void SocialShareClient::install(std::shared_ptr<SocialShareClient> client) {
  std::lock_guard lock(gMutex);
  gShared = std::move(client);
}

}  // namespace platform
