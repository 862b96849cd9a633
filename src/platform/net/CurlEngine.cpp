/*
 * Runs every HTTP transfer on one libcurl multi handle driven by a single worker thread. Public
 * calls become commands queued under mutex_; the worker swaps them out, starts waiting entries
 * within their per-host limit, lets libcurl move bytes and reports each end through finish(). An
 * entry lies in waiting_ until it gets an easy handle, then in running_, and finish() takes it out
 * of whichever holds it. Those containers and the idle handles have no lock: the worker alone
 * touches them until the destructor has joined it.
 */
#include "platform/net/CurlEngine.h"

#include <algorithm>
#include <chrono>

#include "platform/base/Log.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The platform codes for libcurl's results. Refused, unroutable and unresolved all read as
// "not connected": the caller can only tell the user that the network is not there.
Error errorForCurl(CURLcode code, const char* detail) {
  // An empty buffer means libcurl had no detail for this failure, so its general text for the code
  // stands in.
  std::string text = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Error::net(Error::kTimedOut, text);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Error::net(Error::kNotConnectedToInternet, text);
    // These can arise after the request has gone out, so the server may have acted on it; that
    // sets them apart from the not-connected group.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return Error::net(Error::kNetworkConnectionLost, text);
    case CURLE_TOO_MANY_REDIRECTS:
      return Error::net(Error::kHTTPTooManyRedirects, text);
    case CURLE_URL_MALFORMAT:
      return Error::net(Error::kBadURL, text);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Error::net(Error::kUnsupportedURL, text);
    case CURLE_PEER_FAILED_VERIFICATION:
      return Error::net(Error::kServerCertificateUntrusted, text);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return Error::net(Error::kSecureConnectionFailed, text);
    // Also the result when onBody() returns 0 because receiveBody() said false.
    case CURLE_WRITE_ERROR:
      return Error::net(Error::kCannotWriteToFile, text);
    default:
      return Error::net(Error::kUnknown, text);
  }
}

// "scheme://host:port" of an address, the unit of the per-host limit.
std::string hostOf(const std::string& url) {
  auto start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  auto end = url.find_first_of("/?#", start);
  return url.substr(0, end);
}

// Uses libcurl's own parser, which returns an IPv6 host with its brackets, hence "[::1]". An
// address that does not parse counts as not loopback.
bool isLoopback(const std::string& url) {
  CURLU* parsed = curl_url();
  char* host = nullptr;
  bool loopback = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string name = host;
    loopback = name == "127.0.0.1" || name == "localhost" || name == "[::1]";
  }
  curl_free(host);
  curl_url_cleanup(parsed);
  return loopback;
}

}  // namespace

// One transfer's record from start() to finish(). libcurl's callbacks hold its address, so it
// moves between containers by unique_ptr and the object itself stays put.
struct CurlEngine::Entry {
  std::shared_ptr<CurlTransfer> transfer;
  Limit limit;
  std::string host;
  // Null while the entry waits; finish() and setPaused() tell the two states apart by it.
  CURL* easy = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  SteadyClock::time_point lastActivity;
  curl_off_t lastSent = -1;
  // What libcurl was told; pauseWanted is what the caller last asked for. They differ while the
  // entry has no handle.
  bool paused = false;
  bool pauseWanted = false;

  void touch() { lastActivity = SteadyClock::now(); }
};

CurlEngine& CurlEngine::shared() {
  static CurlEngine engine;
  return engine;
}

// The thread starts last, so work() finds multi_ and the other members ready.
CurlEngine::CurlEngine() : callbacks_("platform.net.callbacks") {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { work(); });
}

CurlEngine::~CurlEngine() {
  {
    // The wake-up ends a poll in progress, so the join need not wait for its timeout. Commands
    // still queued are dropped, as work() returns before taking them.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    curl_multi_wakeup(multi_);
  }
  worker_.join();
  // What still runs at exit is dropped without callbacks.
  for (auto& [easy, entry] : running_) {
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
  }
  running_.clear();
  waiting_.clear();
  for (CURL* easy : idleHandles_) curl_easy_cleanup(easy);
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

// multi_ is read under the lock because closeIdleConnections() may be replacing it on the worker;
// a wake-up cannot reach the old handle once it is being destroyed.
void CurlEngine::post(std::function<void()> command) {
  std::lock_guard lock(mutex_);
  commands_.push_back(std::move(command));
  curl_multi_wakeup(multi_);
}

void CurlEngine::closeIdleConnections() {
  post([this] {
    // Easy handles in use belong to the current multi handle, so it can be replaced only when none
    // is running.
    if (!running_.empty() || !waiting_.empty()) return;
    // A fresh multi handle starts with an empty connection cache.
    CURLM* old = multi_;
    {
      std::lock_guard lock(mutex_);
      multi_ = curl_multi_init();
    }
    curl_multi_cleanup(old);
  });
}

// The count rises before the command is queued, so transferCount() includes the transfer as soon
// as this returns; finish() lowers it.
void CurlEngine::start(std::shared_ptr<CurlTransfer> transfer, Limit limit) {
  {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  post([this, transfer = std::move(transfer), limit] {
    auto entry = std::make_unique<Entry>();
    entry->host = hostOf(transfer->transferURL());
    entry->transfer = transfer;
    entry->limit = limit;
    // A refused transfer still enters waiting_, since finish() needs to find the entry in a
    // container to end it the usual way.
    const bool refused = loopbackOnly_ && !isLoopback(transfer->transferURL());
    waiting_.push_back(std::move(entry));
    if (refused) {
      finish(waiting_.back().get(),
             Error::net(Error::kNotConnectedToInternet, "Only this machine is reachable"));
    }
  });
}

void CurlEngine::stop(const std::shared_ptr<CurlTransfer>& transfer, Error reason) {
  post([this, transfer, reason = std::move(reason)] {
    // The transfer may have ended before this command runs; then nothing is found and the stop has
    // no effect.
    if (Entry* entry = find(transfer.get())) finish(entry, reason);
  });
}

void CurlEngine::setPaused(const std::shared_ptr<CurlTransfer>& transfer, bool paused) {
  post([this, transfer, paused] {
    Entry* entry = find(transfer.get());
    if (!entry) return;
    entry->pauseWanted = paused;
    if (!entry->easy || entry->paused == paused) return;
    entry->paused = paused;
    // Paused time does not count as idle. Without a fresh start here, a pause longer than
    // idleTimeout() would end in a time-out right after resuming.
    entry->touch();
    curl_easy_pause(entry->easy, paused ? CURLPAUSE_ALL : CURLPAUSE_CONT);
  });
}

std::size_t CurlEngine::transferCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

CurlEngine::Entry* CurlEngine::find(const CurlTransfer* transfer) const {
  for (const auto& [easy, entry] : running_) {
    if (entry->transfer.get() == transfer) return entry.get();
  }
  for (const auto& entry : waiting_) {
    if (entry->transfer.get() == transfer) return entry.get();
  }
  return nullptr;
}

std::size_t CurlEngine::runningFor(const Entry& entry) const {
  return std::count_if(running_.begin(), running_.end(), [&](const auto& item) {
    return item.second->limit.group == entry.limit.group && item.second->host == entry.host;
  });
}

// Walks the queue in order; an entry at its limit keeps its place while entries for other hosts
// pass it. With perHost 2 and a queue of A, A, A, B, both first As and B start and the third A
// waits. Each start is in running_ before the next entry is counted.
void CurlEngine::startWaiting() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    Entry& entry = **it;
    if (entry.limit.perHost > 0 &&
        runningFor(entry) >= static_cast<std::size_t>(entry.limit.perHost)) {
      ++it;
      continue;
    }
    CURL* easy = takeHandle();
    entry.easy = easy;
    // The transfer's options go first, so the engine's callbacks and settings below override any
    // it sets.
    entry.transfer->configure(easy);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry.errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlEngine::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &entry);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlEngine::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &entry);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlEngine::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &entry);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    // Time spent in the queue does not count towards the idle time-out.
    entry.touch();
    curl_multi_add_handle(multi_, easy);
    if (entry.pauseWanted) {
      entry.paused = true;
      curl_easy_pause(easy, CURLPAUSE_ALL);
    }
    running_.emplace(easy, std::move(*it));
    it = waiting_.erase(it);
  }
}

// Takes the entry out of its container, then tells the transfer. The mutex is not held during
// transferEnded(), so that call may itself use start() or stop(). A transfer that never got a slot
// receives a null handle.
void CurlEngine::finish(Entry* entry, const std::optional<Error>& error) {
  std::unique_ptr<Entry> owned;
  if (entry->easy) {
    curl_multi_remove_handle(multi_, entry->easy);
    auto it = running_.find(entry->easy);
    owned = std::move(it->second);
    running_.erase(it);
  } else {
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const auto& item) { return item.get() == entry; });
    owned = std::move(*it);
    waiting_.erase(it);
  }
  owned->transfer->transferEnded(owned->easy, error);
  if (owned->easy) keepHandle(owned->easy);
  std::lock_guard lock(mutex_);
  --count_;
}

CURL* CurlEngine::takeHandle() {
  if (idleHandles_.empty()) return curl_easy_init();
  CURL* easy = idleHandles_.back();
  idleHandles_.pop_back();
  return easy;
}

// Resetting also clears the callback and error buffer pointers into the Entry, which finish()
// destroys right afterwards.
void CurlEngine::keepHandle(CURL* easy) {
  if (idleHandles_.size() >= kIdleHandles) {
    curl_easy_cleanup(easy);
    return;
  }
  // Every option back to its default; the connection stays in the multi handle's cache.
  curl_easy_reset(easy);
  idleHandles_.push_back(easy);
}

void CurlEngine::checkIdle() {
  auto now = SteadyClock::now();
  // Collected first, because finish() erases from running_ and would invalidate the loop's
  // iterator.
  std::vector<Entry*> late;
  for (const auto& [easy, entry] : running_) {
    if (entry->paused) continue;
    std::chrono::duration<double> idle = now - entry->lastActivity;
    if (idle.count() >= entry->transfer->idleTimeout()) late.push_back(entry.get());
  }
  for (Entry* entry : late) {
    finish(entry, Error::net(Error::kTimedOut, "The request timed out."));
  }
}

// The nearest of one second, libcurl's own timer (-1 means none) and the idle deadlines. With
// libcurl at 400 ms and a deadline 100 ms away, the wait is 101 ms.
long CurlEngine::pollTimeoutMs() const {
  long wait = 1000;
  long curlWait = -1;
  curl_multi_timeout(multi_, &curlWait);
  if (curlWait >= 0) wait = std::min(wait, curlWait);
  auto now = SteadyClock::now();
  for (const auto& [easy, entry] : running_) {
    if (entry->paused) continue;
    auto deadline =
        entry->lastActivity + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(entry->transfer->idleTimeout()));
    // The cast drops fractions of a millisecond; the added one makes the poll end after the
    // deadline instead of just before it. A deadline well past gives 0.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    wait = std::min(wait, std::max(0L, static_cast<long>(left) + 1));
  }
  return wait;
}

void CurlEngine::work() {
  for (;;) {
    std::vector<std::function<void()>> commands;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      commands.swap(commands_);
    }
    // Run without the lock, since a command may reach finish(), which takes it.
    for (auto& command : commands) command();
    // Commands hold their transfers; they must not wait out the poll below.
    commands.clear();
    startWaiting();
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = running_.find(message->easy_handle);
      if (it == running_.end()) continue;
      Entry* entry = it->second.get();
      // Copied now, because finish() removes the handle and libcurl's message does not survive
      // that.
      CURLcode result = message->data.result;
      finish(entry, result == CURLE_OK ? std::nullopt
                                       : std::optional(errorForCurl(result, entry->errorText)));
    }
    checkIdle();
    // Ends handled above may have freed slots; without this pass their successors would wait out
    // the poll.
    startWaiting();
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(pollTimeoutMs()), nullptr);
  }
}

size_t CurlEngine::onHeader(char* data, size_t size, size_t count, void* user) {
  auto* entry = static_cast<Entry*>(user);
  entry->touch();
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  entry->transfer->receiveHeaderLine(entry->easy, line);
  return size * count;
}

size_t CurlEngine::onBody(char* data, size_t size, size_t count, void* user) {
  auto* entry = static_cast<Entry*>(user);
  entry->touch();
  // Returning a count other than the one received makes libcurl give up the transfer with
  // CURLE_WRITE_ERROR.
  return entry->transfer->receiveBody(entry->easy, std::string_view(data, size * count))
             ? size * count
             : 0;
}

// libcurl calls this even when nothing moved, so only a changed upload count resets the idle
// clock. Returning anything but 0 could abort the transfer.
int CurlEngine::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ulTotal,
                           curl_off_t ulNow) {
  auto* entry = static_cast<Entry*>(user);
  if (ulNow > 0 && ulNow != entry->lastSent) {
    entry->lastSent = ulNow;
    entry->touch();
    entry->transfer->sendProgress(ulNow, ulTotal);
  }
  return 0;
}

}  // namespace platform
