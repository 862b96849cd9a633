#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/ObjectStorageClient.h"

namespace platform {

// Uploads one file as a multipart upload on a thread of its own, one request at a time, each
// part read from the file as it is sent (never more than the transfer's buffer in memory):
// initiates the upload (or continues one after the parts already
// stored), sends parts of `partSize` bytes in order, then completes it. A part that fails is
// sent again after a pause that starts at 1 s and doubles up to 60 s, until it is stored or the
// upload is cancelled, or the storage answers that it no longer knows the upload ("NoSuchUpload")
// or refuses the part for what it is (CallOutcome's refused): the upload ends with that error;
// cancelling ends a pause or a request at once, and nothing is reported for a cancelled upload but
// its end (kCancelled). The pauses run on the main queue's clock.
class ObjectStorageFileUpload {
 public:
  static constexpr std::int64_t kPartSize = 1024 * 1024;
  static constexpr double kFirstPause = 1;
  static constexpr double kLongestPause = 60;

  struct Callbacks {
    // On the upload thread, once a new upload has its id: whether its owner kept the id where
    // a later run finds it. Not kept, no part is sent (parts that nobody can complete or abort
    // would stay at the storage for good), the upload is aborted at the storage (once asked),
    // and it ends with kCannotWriteToFile.
    std::function<bool(const std::string& uploadId, const std::string& key)> initiated;
    // On the upload thread after each stored part: every part stored so far, in order.
    std::function<void(const std::vector<ObjectStoragePart>& parts)> partStored;
    // On the client's transfer thread: the share of the whole upload done, the share of the
    // whole that the current part has added, and the fraction of the current part sent.
    std::function<void(double whole, double partShare, double partFraction)> progress;
    // On the upload thread when a part has failed, before the pause; it may block, e.g. to
    // renew the credential that the next attempt signs with.
    std::function<void(const Error& error)> partFailed;
  };
  // An upload to continue: its id and its parts 1 to k, in order.
  struct Resume {
    std::string uploadId;
    std::vector<ObjectStoragePart> parts;
  };
  using Result = ObjectStorageClient::CompleteMultipartUploadResult;

  // Uploads whose thread is working, neither waiting for a request's end nor for a pause of the
  // clock: with the calls out, what a caller waits for before it moves a manual clock.
  static int working();

  static ObjectStorageTaskPtr<Result> start(std::shared_ptr<ObjectStorageClient> client,
                                            std::string bucket, std::string key,
                                            std::filesystem::path file, Callbacks callbacks,
                                            std::optional<Resume> resume = std::nullopt,
                                            std::int64_t partSize = kPartSize);
};

}  // namespace platform
