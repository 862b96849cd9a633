#include "platform/net/ObjectStorageFileUpload.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/net/CallOutcome.h"
#include "platform/net/Error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
using Result = ObjectStorageFileUpload::Result;

// Counted up by whoever wakes a waiting upload (a request's end, the pause's timer, a cancel)
// before the upload runs on, so that no moment between the two reads as idle.
std::atomic<int> workingUploads{0};

class UploadJob : public std::enable_shared_from_this<UploadJob> {
 public:
  UploadJob(std::shared_ptr<ObjectStorageClient> client, std::string bucket, std::string key,
            fs::path file, ObjectStorageFileUpload::Callbacks callbacks,
            std::optional<ObjectStorageFileUpload::Resume> resume, std::int64_t partSize)
      : client_(std::move(client)),
        bucket_(std::move(bucket)),
        key_(std::move(key)),
        file_(std::move(file)),
        callbacks_(std::move(callbacks)),
        resume_(std::move(resume)),
        partSize_(std::max<std::int64_t>(partSize, 1)) {}

  void run(ObjectStorageTask<Result>& task) {
    std::string uploadId;
    std::vector<ObjectStoragePart> parts;
    if (resume_) {
      uploadId = resume_->uploadId;
      parts = resume_->parts;
    } else {
      auto initiated = waitFor(client_->initiateMultipartUpload({bucket_, key_}));
      if (cancelled()) return task.fail(cancelledError());
      if (!initiated.ok()) return task.fail(*initiated.error);
      uploadId = initiated.result->uploadId;
      if (callbacks_.initiated && !callbacks_.initiated(uploadId, key_)) {
        // Nothing names this upload: it is ended at the storage now (it holds no part yet), or
        // it would stay there for good.
        waitFor(client_->abortMultipartUpload({bucket_, key_, uploadId}));
        return task.fail(Error::net(Error::kCannotWriteToFile, "the upload's id was not kept"));
      }
    }

    std::error_code failed;
    const auto fileSize = fs::file_size(file_, failed);
    const std::int64_t size = failed ? 0 : static_cast<std::int64_t>(fileSize);
    const int count = static_cast<int>((size + partSize_ - 1) / partSize_);
    for (int number = static_cast<int>(parts.size()) + 1; number <= count; ++number) {
      double pause = ObjectStorageFileUpload::kFirstPause;
      for (;;) {
        if (cancelled()) return task.fail(cancelledError());
        auto part = partOfFile(number);
        if (!part) break;  // the file is gone: complete with what is stored
        const std::int64_t length = part->length;
        ObjectStorageClient::UploadPartRequest request{bucket_, key_, uploadId,
                                                       number,  {},   progressOf(number, count)};
        request.file = std::move(*part);
        auto sent = waitFor(client_->uploadPart(std::move(request)));
        if (cancelled()) return task.fail(cancelledError());
        if (sent.ok()) {
          parts.push_back({number, sent.result->eTag, length});
          if (callbacks_.partStored) callbacks_.partStored(parts);
          break;
        }
        // The storage has ended the upload (expired, aborted, completed), or refused this part
        // for what it is: sending it again cannot store it.
        if (ObjectStorageClient::isUnknownUpload(*sent.error) ||
            CallOutcome::ofError(*sent.error) == CallOutcome::Kind::Refused) {
          return task.fail(*sent.error);
        }
        Log::warning("object storage: part " + std::to_string(number) + " of " + key_ +
                     " failed (" + sent.error->text() + "), sent again in " +
                     std::to_string(static_cast<int>(pause)) + " s");
        if (callbacks_.partFailed) callbacks_.partFailed(*sent.error);
        if (!pauseFor(pause)) return task.fail(cancelledError());
        pause = std::min(pause * 2, ObjectStorageFileUpload::kLongestPause);
      }
    }
    if (cancelled()) return task.fail(cancelledError());
    task.finish(waitFor(client_->completeMultipartUpload({bucket_, key_, uploadId, parts})));
  }

  void cancel() {
    std::function<void()> stopCurrent;
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
      stopCurrent = stopCurrent_;
      countAwake();
    }
    wake_.notify_all();
    if (stopCurrent) stopCurrent();
  }

 private:
  bool cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  // Under the lock: the pause waited for now is over, and the upload works again.
  void countAwake() {
    if (pausing_ == 0) return;
    pausing_ = 0;
    ++workingUploads;
  }
  static Error cancelledError() { return Error::net(Error::kCancelled, "cancelled"); }

  // Waits for one request; cancel() cancels it meanwhile.
  template <class T>
  ObjectStorageOutcome<T> waitFor(ObjectStorageTaskPtr<T> request) {
    {
      std::lock_guard lock(mutex_);
      stopCurrent_ = [request] { request->cancel(); };
      if (cancelled_) request->cancel();
    }
    --workingUploads;
    request->then([](const auto&) { ++workingUploads; });
    auto outcome = request->wait();
    std::lock_guard lock(mutex_);
    stopCurrent_ = nullptr;
    return outcome;
  }

  // False when the upload was cancelled during the pause.
  bool pauseFor(double seconds) {
    std::weak_ptr<UploadJob> weak = weak_from_this();
    unsigned long long pause = 0;
    {
      std::lock_guard lock(mutex_);
      pause = ++pauses_;
    }
    auto timer = MainQueue::shared().after(seconds, [weak, pause] {
      if (auto job = weak.lock()) {
        std::lock_guard lock(job->mutex_);
        job->pauseEnded_ = pause;
        if (job->pausing_ == pause) job->countAwake();
        job->wake_.notify_all();
      }
    });
    std::unique_lock lock(mutex_);
    --workingUploads;
    pausing_ = pause;
    wake_.wait(lock, [&] { return cancelled_ || pauseEnded_ == pause; });
    // Over before it began (the timer fired first): nobody counted it awake yet.
    countAwake();
    timer->invalidate();
    return !cancelled_;
  }

  // The bytes of part `number` as they are in the file now; nothing when the file cannot be
  // read or ends before the part. The part goes out straight from the file as it is sent.
  std::optional<HttpRequest::FileBody> partOfFile(int number) const {
    if (!std::ifstream(file_, std::ios::binary)) return std::nullopt;
    std::error_code failed;
    const auto size = static_cast<std::int64_t>(fs::file_size(file_, failed));
    const std::int64_t offset = static_cast<std::int64_t>(number - 1) * partSize_;
    if (failed || size <= offset) return std::nullopt;
    return HttpRequest::FileBody{file_, offset, std::min(partSize_, size - offset)};
  }

  ObjectStorageProgress progressOf(int number, int count) const {
    if (!callbacks_.progress) return {};
    return [progress = callbacks_.progress, number, count](std::int64_t, std::int64_t total,
                                                           std::int64_t expected) {
      if (expected <= 0) return;
      const double fraction = static_cast<double>(total) / static_cast<double>(expected);
      progress((number - 1.0) / count + fraction / count, fraction / count, fraction);
    };
  }

  std::shared_ptr<ObjectStorageClient> client_;
  const std::string bucket_;
  const std::string key_;
  const fs::path file_;
  const ObjectStorageFileUpload::Callbacks callbacks_;
  const std::optional<ObjectStorageFileUpload::Resume> resume_;
  const std::int64_t partSize_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::function<void()> stopCurrent_;
  unsigned long long pauses_ = 0;
  unsigned long long pauseEnded_ = 0;
  // The pause waited for now (0: none).
  unsigned long long pausing_ = 0;
};
}  // namespace

int ObjectStorageFileUpload::working() { return workingUploads; }

ObjectStorageTaskPtr<Result> ObjectStorageFileUpload::start(
    std::shared_ptr<ObjectStorageClient> client, std::string bucket, std::string key, fs::path file,
    Callbacks callbacks, std::optional<Resume> resume, std::int64_t partSize) {
  auto task = std::make_shared<ObjectStorageTask<Result>>();
  auto job = std::make_shared<UploadJob>(std::move(client), std::move(bucket), std::move(key),
                                         std::move(file), std::move(callbacks), std::move(resume),
                                         partSize);
  task->setCancelHook([job] { job->cancel(); });
  ++workingUploads;
  std::thread([job, task] {
    job->run(*task);
    --workingUploads;
  }).detach();
  return task;
}

}  // namespace platform
