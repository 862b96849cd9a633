#pragma once

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/Error.h"

namespace platform {

// The process's one HTTP engine: a libcurl multi handle run by one worker thread, so any
// number of transfers share one thread and one connection cache. Transfers of a group (a
// session) may be held to a number of parallel transfers per host; the rest wait in order.
class CurlEngine {
 public:
  struct Limit {
    const void* group = nullptr;
    int perHost = 0;  // 0: no limit
  };

  static CurlEngine& shared();
  ~CurlEngine();
  CurlEngine(const CurlEngine&) = delete;
  CurlEngine& operator=(const CurlEngine&) = delete;

  // All calls are safe from any thread; the work happens on the worker.
  void start(std::shared_ptr<CurlTransfer> transfer, Limit limit);
  // Ends the transfer with `reason` if the engine still has it.
  void stop(const std::shared_ptr<CurlTransfer>& transfer, Error reason);
  void setPaused(const std::shared_ptr<CurlTransfer>& transfer, bool paused);
  // Closes the connections kept for reuse, when no transfer runs (servers that wait for idle
  // clients to leave, such as a test's, can then stop at once).
  void closeIdleConnections();

  // Where sessions without a queue of their own deliver their callbacks.
  SerialQueue& callbackQueue() { return callbacks_; }
  // Transfers running or waiting for a slot.
  std::size_t transferCount() const;
  // Tests reach only this machine: a transfer to any other host fails at once as unreachable,
  // without a name look-up.
  static void setLoopbackOnly(bool only) { loopbackOnly_ = only; }

 private:
  struct Entry;
  CurlEngine();
  void post(std::function<void()> command);
  void work();
  void startWaiting();
  void finish(Entry* entry, const std::optional<Error>& error);
  CURL* takeHandle();
  void keepHandle(CURL* easy);
  void checkIdle();
  long pollTimeoutMs() const;
  Entry* find(const CurlTransfer* transfer) const;
  std::size_t runningFor(const Entry& entry) const;

  static size_t onHeader(char* data, size_t size, size_t count, void* entry);
  static size_t onBody(char* data, size_t size, size_t count, void* entry);
  static int onProgress(void* entry, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow);

  SerialQueue callbacks_;
  CURLM* multi_ = nullptr;  // replaced only by the worker, under the lock
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> commands_;
  std::size_t count_ = 0;
  bool stopping_ = false;
  // Worker-only state.
  std::list<std::unique_ptr<Entry>> waiting_;
  std::map<CURL*, std::unique_ptr<Entry>> running_;
  // Handles of ended transfers, reset and kept for the next ones: making a handle and its
  // buffers anew costs more than a small call on a kept connection.
  std::vector<CURL*> idleHandles_;
  static constexpr std::size_t kIdleHandles = 8;
  std::thread worker_;
  static inline std::atomic<bool> loopbackOnly_ = false;
};

}  // namespace platform
