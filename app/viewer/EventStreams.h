#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

// The open pages' event streams, at most `kMaxStreams` of them: a new one beyond that closes
// the oldest (a tab long forgotten), so streams never take what requests need. Thread-safe.
class EventStreams {
 public:
  static constexpr std::size_t kMaxStreams = 16;

  // One stream's place: `displaced` turns true when a newer stream took it.
  struct Place {
    std::atomic<bool> displaced{false};
  };

  std::shared_ptr<Place> open();
  void close(const std::shared_ptr<Place>& place);
  // Streams still open, displaced ones among them until they end.
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<Place>> open_;
};
