#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/CurlTransfer.h"
#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform {

class HttpSession;

// One load made by a session. A task starts suspended; resume() sends it. It ends exactly
// once: with the completion handler it was made with, or else through the session's delegate.
// A cancelled task still ends, with kCancelled. Any error means no answer: the completion then
// gets status 0 and no body, whatever part of an answer had arrived (response() keeps that
// part). Redirects are followed to the final answer; HTTPS certificates and host names are
// verified; bodies arrive as the server sent them (nothing is decompressed).
class HttpTask : public CurlTransfer, public std::enable_shared_from_this<HttpTask> {
 public:
  enum class State { Running, Suspended, Canceling, Completed };
  enum class Kind { Data, Upload, Download };

  // Called on the session's callback queue (a worker thread unless the session delivers on the
  // main queue); callers hop to the main queue themselves.
  using DataCompletion = std::function<void(const HttpResponse&, const std::string& body,
                                            const std::optional<Error>&)>;
  struct Progress {
    std::int64_t bytes = 0;                // since the last report
    std::int64_t totalBytes = 0;           // so far
    std::int64_t totalBytesExpected = -1;  // -1: unknown
  };
  using ProgressHandler = std::function<void(const Progress&)>;

  HttpTask(std::shared_ptr<HttpSession> session, unsigned long identifier, Kind kind,
           HttpRequest request, DataCompletion completion);
  ~HttpTask() override;

  unsigned long taskIdentifier() const { return identifier_; }
  Kind kind() const { return kind_; }
  const HttpRequest& originalRequest() const { return request_; }
  HttpSession& session() const { return *session_; }
  State state() const;
  std::optional<HttpResponse> response() const;
  std::optional<Error> error() const;
  std::int64_t countOfBytesReceived() const;
  std::int64_t countOfBytesSent() const;
  std::int64_t countOfBytesExpectedToReceive() const;

  void resume();
  void suspend();
  void cancel();

  // Ends not yet handed to their completion or delegate, of every session: with the engine's
  // transfers, what a caller waits for before it takes the network for quiet.
  static std::size_t undeliveredEnds();

  // Keeps at most `bytes` of the answer's body (a task with a completion): once more arrive
  // the transfer stops, and the task ends as if the answer had ended there. Before resume().
  void setMaximumBodyBytes(std::size_t bytes);
  // Progress of the body sent and of the answer received, on the session's callback queue.
  void setUploadProgressHandler(ProgressHandler handler);
  void setDownloadProgressHandler(ProgressHandler handler);

 protected:
  // Worker-thread hooks for download tasks.
  virtual void addRequestHeaders(HttpHeaders& headers) const;
  virtual void answerStarted(const HttpResponse& response);
  // Bytes of the final answer; false stops the load with kCannotWriteToFile.
  virtual bool consumeBody(std::string_view data);
  // The engine stopped the transfer; true when the task goes on (a suspended download).
  virtual bool transferStopped(const std::optional<Error>& error);
  // Called once, before the completion, with the error the task ends with.
  virtual void prepareEnd(std::optional<Error>& error);
  // Delivers the end (completion handler or delegate) on the callback queue.
  virtual void deliverEnd(const std::optional<Error>& error);
  // Called by suspend() while running; data tasks pause the transfer where it stands.
  virtual void suspendRunning();
  virtual void resumeSuspended();

  void reportDownloadProgress(std::int64_t bytes, std::int64_t total, std::int64_t expected);
  virtual void startTransfer();
  bool cancelRequested() const;
  bool cancelRequestedLocked() const { return cancelRequested_; }
  void releaseHandlers();
  // Ends the task once: settles the error, then delivers it.
  void end(std::optional<Error> error);

  std::shared_ptr<HttpSession> session_;
  mutable std::mutex mutex_;
  bool inEngine_ = false;

 private:
  // CurlTransfer
  std::string transferURL() const override { return request_.url; }
  double idleTimeout() const override { return request_.timeoutInterval; }
  void configure(CURL* easy) override;
  void receiveHeaderLine(CURL* easy, std::string_view line) override;
  bool receiveBody(CURL* easy, std::string_view data) override;
  void sendProgress(std::int64_t totalSent, std::int64_t expected) override;
  void transferEnded(CURL* easy, const std::optional<Error>& error) override;

  void announceAnswer(CURL* easy);
  // Opens the request's body file at its offset; the length sent, or -1 when it cannot be read.
  std::int64_t openBodyFile();
  static size_t readBodyFile(char* buffer, size_t size, size_t count, void* task);
  static int seekBodyFile(void* task, curl_off_t offset, int origin);

  const unsigned long identifier_;
  const Kind kind_;
  const HttpRequest request_;
  DataCompletion completion_;
  ProgressHandler uploadProgress_;
  ProgressHandler downloadProgress_;

  State state_ = State::Suspended;
  bool started_ = false;
  bool cancelRequested_ = false;
  bool ending_ = false;
  std::optional<HttpResponse> response_;
  std::optional<Error> error_;
  std::int64_t received_ = 0;
  std::int64_t sent_ = 0;

  // Worker-only: the header block being read and the body kept for the completion.
  HttpResponse pending_;
  bool answerAnnounced_ = false;
  std::string body_;
  std::optional<std::size_t> maximumBody_;
  // The body reached maximumBody_: the transfer was stopped there.
  bool bodyCut_ = false;
  std::FILE* bodyStream_ = nullptr;
  std::int64_t bodyLength_ = 0;
  curl_slist* headerList_ = nullptr;
};

using HttpTaskPtr = std::shared_ptr<HttpTask>;

}  // namespace platform
