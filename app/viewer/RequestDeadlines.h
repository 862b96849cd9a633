#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// Every connection must hand over its whole request within `kLimit` of connecting: one that
// trickles its bytes (or sends nothing) is cut off then, whatever the server's reads do. A
// thread of its own looks a few times a second and shuts the overdue sockets down, which ends
// their reads at once. Connections are known by a key of the server's (its connection handle).
class RequestDeadlines {
 public:
  static constexpr auto kLimit = std::chrono::seconds(2);

  RequestDeadlines();
  ~RequestDeadlines();
  RequestDeadlines(const RequestDeadlines&) = delete;
  RequestDeadlines& operator=(const RequestDeadlines&) = delete;

  // A connection came on socket `fd`; its request must be read by the deadline.
  void opened(const void* key, int fd);
  // Its request has been read whole: no deadline any more.
  void read(const void* key);
  // The server let it go (its socket is closed after this returns).
  void closed(const void* key);
  // How many connections were cut off so far.
  int cutCount() const;

 private:
  struct Entry {
    int fd = -1;
    std::chrono::steady_clock::time_point deadline;
    bool read = false;
  };
  void watch();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<const void*, Entry> entries_;
  bool stopping_ = false;
  int cut_ = 0;
  std::thread thread_;
};
