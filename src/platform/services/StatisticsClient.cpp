#include "platform/services/StatisticsClient.h"

#include "platform/services/RecordingStatisticsClient.h"
#include "platform/services/SharedClient.h"

namespace platform {

using SharedStatisticsClient = SharedClient<StatisticsClient, RecordingStatisticsClient>;

StatisticsClient& StatisticsClient::shared() { return SharedStatisticsClient::get(); }

void StatisticsClient::install(std::shared_ptr<StatisticsClient> client) {
  SharedStatisticsClient::install(std::move(client));
}

}  // namespace platform
