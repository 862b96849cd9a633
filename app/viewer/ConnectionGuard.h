#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// Which connections the viewer keeps, so that whatever other programs do to its port, the owner's
// page gets in:
// - every connection must hand over its whole request within `kLimit` of connecting: one that
//   trickles its bytes (or sends nothing) is cut off then;
// - at most `room` connections are open at once that are not cut: a new one beyond that cuts the
//   oldest that has not shown the run's secret yet. A request that shows it (the owner's, within
//   a millisecond of connecting) is never cut to make room, nor is a page's socket at the run's
//   name (those whose pages never prove themselves are few, OpenPages), and a new connection is
//   the last one cut, so no number of idle or reconnecting clients keeps the owner's requests
//   out.
// A cut shuts the socket down, which ends the server's reads at once; a thread of its own looks
// for overdue ones a few times a second. Connections are known by a key of the server's (its
// connection handle). Thread-safe.
class ConnectionGuard {
 public:
  static constexpr auto kLimit = std::chrono::seconds(2);

  explicit ConnectionGuard(std::size_t room);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // A connection came on socket `fd`; past the room, the oldest one without the secret is cut.
  void opened(const void* key, int fd);
  // Its request showed the secret (or is a page's socket): it is not cut to make room.
  void proven(const void* key);
  // Its request has been read whole: no deadline any more.
  void read(const void* key);
  // The server let it go (its socket is closed after this returns).
  void closed(const void* key);
  // How many connections were cut so far (past their deadline or to make room).
  int cutCount() const;

 private:
  struct Entry {
    int fd = -1;
    std::chrono::steady_clock::time_point deadline;
    std::uint64_t order = 0;  // when it came, among the others
    bool read = false;
    bool proven = false;
    bool cut = false;
  };
  void watch();
  // Shuts `entry`'s socket down; under the lock.
  void cut(Entry& entry);

  const std::size_t room_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<const void*, Entry> entries_;
  std::map<std::uint64_t, const void*> unprovenByAge_;  // not cut, without the secret so far
  std::size_t uncut_ = 0;
  std::uint64_t nextOrder_ = 0;
  bool stopping_ = false;
  int cut_ = 0;
  std::thread thread_;
};
