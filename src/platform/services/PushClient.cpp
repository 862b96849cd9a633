#include "platform/services/PushClient.h"

#include <mutex>

#include "platform/base/MainQueue.h"
#include "platform/services/RecordingPushClient.h"

namespace platform {

namespace {
std::mutex gMutex;
std::shared_ptr<PushClient> gShared;
}  // namespace

PushClient& PushClient::shared() {
  std::lock_guard lock(gMutex);
  if (!gShared) gShared = std::make_shared<RecordingPushClient>();
  return *gShared;
}

void PushClient::install(std::shared_ptr<PushClient> client) {
  std::lock_guard lock(gMutex);
  gShared = std::move(client);
}

}  // namespace platform
