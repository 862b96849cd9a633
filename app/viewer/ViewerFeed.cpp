/*
 * Each change is made under the data lock together with its version, then announced through
 * changed() after that lock is released, so a listener can read the feed back without deadlock.
 * After end(), publishing and appending return early and announce nothing, while readers still get
 * the last state.
 */
#include "app/viewer/ViewerFeed.h"

void ViewerFeed::publishPicture(std::string png, int width, int height, std::string dump) {
  {
    std::lock_guard lock(mutex_);
    if (versions_.ended) return;
    picture_.png = std::make_shared<const std::string>(std::move(png));
    picture_.dump = std::move(dump);
    picture_.width = width;
    picture_.height = height;
    picture_.version = ++versions_.picture;
  }
  changed();
}

void ViewerFeed::appendConsole(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    if (versions_.ended) return;
    console_.push_back(line);
    while (console_.size() > kConsoleLines) console_.pop_front();
    // Once the console is full its size stays at 200, so only this number shows that a line came.
    ++versions_.console;
  }
  changed();
}

void ViewerFeed::end() {
  {
    std::lock_guard lock(mutex_);
    versions_.ended = true;
  }
  changed();
}

ViewerFeed::Versions ViewerFeed::versions() const {
  std::lock_guard lock(mutex_);
  return versions_;
}

ViewerFeed::Picture ViewerFeed::picture() const {
  std::lock_guard lock(mutex_);
  return picture_;
}

std::vector<std::string> ViewerFeed::console() const {
  std::lock_guard lock(mutex_);
  return {console_.begin(), console_.end()};
}

void ViewerFeed::setListener(std::function<void()> listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ =
      listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
}

void ViewerFeed::changed() {
  std::shared_ptr<const std::function<void()>> listener;
  {
    // The copy keeps the function alive while it runs, even if setListener() replaces it
    // meanwhile; a call already begun can therefore outlast its removal.
    std::lock_guard lock(listenerMutex_);
    listener = listener_;
  }
  if (listener) (*listener)();
}
