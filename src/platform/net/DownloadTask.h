#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/HttpTask.h"

namespace platform {

// A load whose body goes to a temporary file. The file is handed over when the load ends
// (completion or the delegate's didFinishDownloadingTo) and removed when that call returns.
// A download can be cancelled producing resume data: text that a later task of any session
// continues from with a "Range" request (with "If-Range" when the answer had a validator); a
// server that answers the whole body instead is written from the start. Suspending a running
// download closes its connection and resuming continues the same way, so a suspended
// download holds no connection. A failed download (time-out, lost connection) carries no
// resume data and leaves no file; the partial file named by resume data lies in the temporary
// folder until a task takes it over.
// The temporary file is registered as in use (TemporaryFiles) while the task holds it, and again
// for as long as resume data (or the background session's journal) names it.
class DownloadTask : public HttpTask {
 public:
  using DownloadCompletion =
      std::function<void(const std::optional<std::filesystem::path>& location,
                         const HttpResponse& response, const std::optional<Error>& error)>;
  using ResumeDataHandler = std::function<void(const std::optional<std::string>& resumeData)>;

  // The partial download that resume data names. The file belongs to whoever holds the data.
  struct ResumePoint {
    HttpRequest request;
    std::filesystem::path file;
    std::int64_t bytes = 0;
    std::optional<std::string> validator;  // ETag, else Last-Modified, of the first answer

    std::string text() const;
    static std::optional<ResumePoint> parse(const std::string& text);
  };

  DownloadTask(std::shared_ptr<HttpSession> session, unsigned long identifier, HttpRequest request,
               DownloadCompletion completion, std::optional<ResumePoint> resumeFrom = std::nullopt);
  ~DownloadTask() override;

  // Cancels; `handler` gets the resume data (none when nothing was received) on the session's
  // callback queue, before the task's end, whose error (kCancelled) carries the same data.
  void cancelByProducingResumeData(ResumeDataHandler handler);

  // Where the bytes are being written.
  std::filesystem::path temporaryFile() const;
  // Bytes written so far and the whole length expected (-1 when unknown).
  std::int64_t totalBytesWritten() const;
  std::int64_t totalBytesExpectedToWrite() const;
  // What a later process could continue from (the background session's journal).
  std::optional<ResumePoint> resumePoint() const;

  // The file outlives this task (a background session's journal names it).
  void keepFileForLater();

  // A fresh temporary file for a download.
  static std::filesystem::path makeTemporaryFile();
  // Registers the partial file that stored resume data names (read back after a restart), so
  // that clearing the temporary folder keeps it; a task made from the data takes it over.
  static void holdFileOfResumeData(const std::string& resumeData);

 private:
  void addRequestHeaders(HttpHeaders& headers) const override;
  void answerStarted(const HttpResponse& response) override;
  bool consumeBody(std::string_view data) override;
  bool transferStopped(const std::optional<Error>& error) override;
  void prepareEnd(std::optional<Error>& error) override;
  void deliverEnd(const std::optional<Error>& error) override;
  void startTransfer() override;
  void suspendRunning() override;
  void resumeSuspended() override;

  bool openFile(bool truncate);
  void closeFile();
  void removeFile();
  void releaseOwnHold();

  DownloadCompletion completion_;
  ResumeDataHandler resumeDataHandler_;
  std::optional<std::string> resumeData_;
  std::filesystem::path file_;
  // The engine's thread writes, opens and closes it; a cancel closes it from the caller's.
  std::mutex streamMutex_;
  std::FILE* stream_ = nullptr;  // guarded by streamMutex_
  // Guarded by mutex_.
  std::int64_t offset_ = 0;  // bytes on disk that the next request continues after
  std::int64_t written_ = 0;
  std::int64_t expected_ = -1;
  std::optional<std::string> validator_;
  bool wantResumeData_ = false;
  bool detaching_ = false;
  bool restartWanted_ = false;
  bool ended_ = false;
  bool keepFile_ = false;
  std::atomic<bool> ownHold_{true};
};

using DownloadTaskPtr = std::shared_ptr<DownloadTask>;

}  // namespace platform
