/*
 * Keeps the streams' places in one locked list, oldest first: open() only marks places as
 * displaced, close() removes them.
 */
#include "app/viewer/EventStreams.h"

#include <algorithm>

std::shared_ptr<EventStreams::Place> EventStreams::open() {
  auto place = std::make_shared<Place>();
  std::lock_guard lock(mutex_);
  open_.push_back(place);
  auto kept =
      std::count_if(open_.begin(), open_.end(), [](const auto& p) { return !p->displaced; });
  // Oldest first; a displaced stream stays counted in `count()` until its page was told.
  for (auto& p : open_) {
    // With 16 kept, a newcomer makes 17: the oldest unmarked one is displaced, and the loop stops
    // at 16.
    if (static_cast<std::size_t>(kept) <= kMaxStreams) break;
    if (!p->displaced) {
      p->displaced = true;
      --kept;
    }
  }
  return place;
}

void EventStreams::close(const std::shared_ptr<Place>& place) {
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), place), open_.end());
}

std::size_t EventStreams::count() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}
