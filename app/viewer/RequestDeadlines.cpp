#include "app/viewer/RequestDeadlines.h"

#include <sys/socket.h>

namespace {
// How often the overdue ones are looked for: a cut comes at most this late.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
}  // namespace

RequestDeadlines::RequestDeadlines() : thread_([this] { watch(); }) {}

RequestDeadlines::~RequestDeadlines() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RequestDeadlines::opened(const void* key, int fd) {
  std::lock_guard lock(mutex_);
  entries_[key] = {fd, std::chrono::steady_clock::now() + kLimit, false};
}

void RequestDeadlines::read(const void* key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it != entries_.end()) it->second.read = true;
}

void RequestDeadlines::closed(const void* key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

int RequestDeadlines::cutCount() const {
  std::lock_guard lock(mutex_);
  return cut_;
}

void RequestDeadlines::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kLookEvery);
    const auto now = std::chrono::steady_clock::now();
    for (auto& [key, entry] : entries_) {
      if (entry.read || now < entry.deadline) continue;
      // Under the lock: the server closes the socket only after closed(), so this fd is still
      // the connection's own. The server sees the end of its input and lets the connection go.
      ::shutdown(entry.fd, SHUT_RDWR);
      entry.read = true;
      ++cut_;
    }
  }
}
