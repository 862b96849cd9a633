/*
 * Passes the shared push client's lookup and replacement to one SharedClient holder, so both
 * methods work on the same instance.
 */
#include "platform/services/PushClient.h"

#include "platform/services/RecordingPushClient.h"
#include "platform/services/SharedClient.h"

namespace platform {

using SharedPushClient = SharedClient<PushClient, RecordingPushClient>;

PushClient& PushClient::shared() { return SharedPushClient::get(); }

void PushClient::install(std::shared_ptr<PushClient> client) {
  SharedPushClient::install(std::move(client));
}

}  // namespace platform
