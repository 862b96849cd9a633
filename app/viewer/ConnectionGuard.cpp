#include "app/viewer/ConnectionGuard.h"

#include <sys/socket.h>

namespace {
// How often the overdue ones are looked for: a cut comes at most this late.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
}  // namespace

ConnectionGuard::ConnectionGuard(std::size_t room) : room_(room), thread_([this] { watch(); }) {}

ConnectionGuard::~ConnectionGuard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ConnectionGuard::opened(const void* key, int fd) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[key];
  entry = {fd, std::chrono::steady_clock::now() + kLimit, nextOrder_++, false, false, false};
  unprovenByAge_[entry.order] = key;
  ++uncut_;
  // The new one is the youngest: others without the secret go before it.
  while (uncut_ > room_ && !unprovenByAge_.empty())
    cut(entries_.at(unprovenByAge_.begin()->second));
}

void ConnectionGuard::proven(const void* key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.proven) return;
  it->second.proven = true;
  unprovenByAge_.erase(it->second.order);
}

void ConnectionGuard::read(const void* key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it != entries_.end()) it->second.read = true;
}

void ConnectionGuard::closed(const void* key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  if (!it->second.cut) --uncut_;
  unprovenByAge_.erase(it->second.order);
  entries_.erase(it);
}

int ConnectionGuard::cutCount() const {
  std::lock_guard lock(mutex_);
  return cut_;
}

void ConnectionGuard::cut(Entry& entry) {
  // The server closes the socket only after closed(), which waits for the lock: this fd is
  // still the connection's own. The server sees the end of its input and lets it go.
  ::shutdown(entry.fd, SHUT_RDWR);
  entry.cut = true;
  entry.read = true;
  unprovenByAge_.erase(entry.order);
  --uncut_;
  ++cut_;
}

void ConnectionGuard::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kLookEvery);
    const auto now = std::chrono::steady_clock::now();
    for (auto& [key, entry] : entries_)
      if (!entry.read && now >= entry.deadline) cut(entry);
  }
}
