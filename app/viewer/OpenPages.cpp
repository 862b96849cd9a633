#include "app/viewer/OpenPages.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

OpenPages::Place::Place() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

OpenPages::Place::~Place() {
  if (wake_ >= 0) ::close(wake_);
}

void OpenPages::Place::ring() {
  const std::uint64_t one = 1;
  // A full counter is still readable: the ring is not lost.
  if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) return;
}

void OpenPages::Place::quiet() {
  std::uint64_t rings = 0;
  if (wake_ >= 0 && ::read(wake_, &rings, sizeof rings) < 0) return;
}

std::shared_ptr<OpenPages::Place> OpenPages::open(int socket) {
  auto place = std::make_shared<Place>();
  place->socket = socket;
  std::lock_guard lock(mutex_);
  open_.push_back(place);
  auto waiting = std::count_if(open_.begin(), open_.end(),
                               [](const auto& p) { return !p->proven && !p->cut; });
  // Oldest first. Under the lock: a page leaves the list before its socket is closed.
  for (auto& p : open_) {
    if (static_cast<std::size_t>(waiting) <= kMaxUnproven) break;
    if (!p->proven && !p->cut) {
      p->cut = true;
      ::shutdown(p->socket, SHUT_RDWR);
      --waiting;
    }
  }
  return place;
}

void OpenPages::prove(const std::shared_ptr<Place>& place) {
  std::lock_guard lock(mutex_);
  place->proven = true;
  auto kept = std::count_if(open_.begin(), open_.end(),
                            [](const auto& p) { return p->proven && !p->displaced; });
  // Oldest first; a displaced page stays counted in `count()` until it was told.
  for (auto& p : open_) {
    if (static_cast<std::size_t>(kept) <= kMaxPages) break;
    if (p->proven && !p->displaced) {
      p->displaced = true;
      p->ring();
      --kept;
    }
  }
}

void OpenPages::Place::noteWaiting(std::size_t bytes) {
  auto most = mostWaiting_.load();
  while (bytes > most && !mostWaiting_.compare_exchange_weak(most, bytes)) {
  }
}

void OpenPages::close(const std::shared_ptr<Place>& place) {
  std::lock_guard lock(mutex_);
  mostWaitingGone_ = std::max(mostWaitingGone_, place->mostWaiting());
  open_.erase(std::remove(open_.begin(), open_.end(), place), open_.end());
}

void OpenPages::ringAll() {
  std::lock_guard lock(mutex_);
  for (auto& place : open_) place->ring();
}

std::size_t OpenPages::count() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

std::size_t OpenPages::countTaking() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(open_.begin(), open_.end(), [](const auto& place) { return !place->full; }));
}

std::size_t OpenPages::mostWaiting() const {
  std::lock_guard lock(mutex_);
  auto most = mostWaitingGone_;
  for (const auto& place : open_) most = std::max(most, place->mostWaiting());
  return most;
}

void OpenPages::shutDownAll() {
  // Under the lock: a page leaves the list before its socket is closed, so each is still its own.
  std::lock_guard lock(mutex_);
  for (auto& place : open_) ::shutdown(place->socket, SHUT_RDWR);
}
