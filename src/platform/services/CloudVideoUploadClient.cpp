/*
 * Passes the getting and installing of the shared upload client to one SharedClient instantiation,
 * so both functions work on the same holder, with RecordingCloudVideoUploadClient as its second
 * type.
 */
#include "platform/services/CloudVideoUploadClient.h"

#include "platform/services/RecordingCloudVideoUploadClient.h"
#include "platform/services/SharedClient.h"

namespace platform {

using SharedCloudVideoUploadClient =
    SharedClient<CloudVideoUploadClient, RecordingCloudVideoUploadClient>;

CloudVideoUploadClient& CloudVideoUploadClient::shared() {
  return SharedCloudVideoUploadClient::get();
}

void CloudVideoUploadClient::install(std::shared_ptr<CloudVideoUploadClient> client) {
  SharedCloudVideoUploadClient::install(std::move(client));
}

}  // namespace platform
