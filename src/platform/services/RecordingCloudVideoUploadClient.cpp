/*
 * Stores each upload with its callbacks and sends nothing, so an upload moves on only when
 * complete, report or changeState is called with its position.
 */
#include "platform/services/RecordingCloudVideoUploadClient.h"

namespace platform {

void RecordingCloudVideoUploadClient::upload(const Upload& upload, Completion done,
                                             Progress progress, StateChange stateChange) {
  uploads_.push_back({upload, std::move(done), std::move(progress), std::move(stateChange)});
}

void RecordingCloudVideoUploadClient::complete(std::size_t index, const Result& result) {
  // An index past the end or an empty callback is ignored. The entry stays after completion, so
  // later positions do not shift.
  if (index < uploads_.size() && uploads_[index].done) uploads_[index].done(result);
}

void RecordingCloudVideoUploadClient::report(std::size_t index, std::int64_t sent,
                                             std::int64_t total) {
  if (index < uploads_.size() && uploads_[index].progress) uploads_[index].progress(sent, total);
}

void RecordingCloudVideoUploadClient::changeState(std::size_t index, int state) {
  if (index < uploads_.size() && uploads_[index].stateChange) uploads_[index].stateChange(state);
}

}  // namespace platform
