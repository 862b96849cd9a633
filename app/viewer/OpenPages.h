#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

// The open pages' sockets: at most `kMaxPages` of pages that proved themselves (a page proven
// beyond that displaces the oldest, a tab long forgotten), and at most `kMaxUnproven` sockets
// that have not yet (one opened beyond that cuts the oldest of those, so whoever opens sockets
// and never proves anything holds few threads and never displaces a page). Each page has a
// wake-up the server's threads ring when there is news for it (a new picture, an answer, the
// program's end). Thread-safe.
class OpenPages {
 public:
  static constexpr std::size_t kMaxPages = 64;
  static constexpr std::size_t kMaxUnproven = 64;

  // One page's place: `displaced` turns true when a newer page took it.
  class Place {
   public:
    Place();
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    // A file descriptor that turns readable once rung (for poll); -1 when none could be made.
    int wakeFd() const { return wake_; }
    void ring();
    // Takes the rings so far.
    void quiet();
    std::atomic<bool> displaced{false};
    // Whether its page proved itself (prove()); one that has not, whether it was cut.
    bool proven = false;
    bool cut = false;
    // Whether the page's socket took none of the last that was sent to it (the page does not
    // read): the program's end does not wait for its goodbye.
    std::atomic<bool> full{false};
    // The page's socket, shut down by shutDownAll() while the page is open.
    int socket = -1;
    // Notes what waits to be sent to the page now; the most it ever was.
    void noteWaiting(std::size_t bytes);
    std::size_t mostWaiting() const { return mostWaiting_; }

   private:
    int wake_ = -1;
    std::atomic<std::size_t> mostWaiting_{0};
  };

  // A socket opened (its page not proven yet); past `kMaxUnproven`, the oldest one not proven is
  // cut.
  std::shared_ptr<Place> open(int socket);
  // Its page proved itself; past `kMaxPages`, the oldest proven page is displaced.
  void prove(const std::shared_ptr<Place>& place);
  void close(const std::shared_ptr<Place>& place);
  void ringAll();
  // Ends every open page's socket at once (the program is going, whether pages read or not).
  void shutDownAll();
  // Pages still open, displaced ones among them until they end; those whose socket is not full.
  std::size_t count() const;
  std::size_t countTaking() const;
  // The most that waited to be sent to any one page, open or gone.
  std::size_t mostWaiting() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<Place>> open_;
  std::size_t mostWaitingGone_ = 0;
};
