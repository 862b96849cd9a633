#include "platform/services/StatisticsClient.h"

#include <mutex>

#include "platform/services/RecordingStatisticsClient.h"

namespace platform {

namespace {
std::mutex gMutex;
std::shared_ptr<StatisticsClient> gShared;
}  // namespace

StatisticsClient& StatisticsClient::shared() {
  std::lock_guard lock(gMutex);
  if (!gShared) gShared = std::make_shared<RecordingStatisticsClient>();
  return *gShared;
}

void StatisticsClient::install(std::shared_ptr<StatisticsClient> client) {
  std::lock_guard lock(gMutex);
  gShared = std::move(client);
}

}  // namespace platform
