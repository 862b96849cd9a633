/*
 * Declares an upload client that keeps each request beside its three callbacks, which a caller
 * then fires by hand.
 */
#pragma once

#include <vector>

#include "platform/services/CloudVideoUploadClient.h"

namespace platform {

// Keeps every upload; a test answers one by its position.
class RecordingCloudVideoUploadClient : public CloudVideoUploadClient {
 public:
  struct Recorded {
    Upload upload;
    Completion done;
    Progress progress;
    StateChange stateChange;
  };
  void upload(const Upload& upload, Completion done, Progress progress,
              StateChange stateChange) override;
  const std::vector<Recorded>& uploads() const { return uploads_; }
  // The index is the order of the upload calls, from 0: the second upload is answered with index
  // 1.
  void complete(std::size_t index, const Result& result);
  void report(std::size_t index, std::int64_t sent, std::int64_t total);
  void changeState(std::size_t index, int state);

 private:
  std::vector<Recorded> uploads_;
};

}  // namespace platform
