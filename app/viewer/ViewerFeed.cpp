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
  changed_.notify_all();
}

void ViewerFeed::appendConsole(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    if (versions_.ended) return;
    console_.push_back(line);
    while (console_.size() > kConsoleLines) console_.pop_front();
    ++versions_.console;
  }
  changed_.notify_all();
}

void ViewerFeed::end() {
  {
    std::lock_guard lock(mutex_);
    versions_.ended = true;
  }
  changed_.notify_all();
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

ViewerFeed::Versions ViewerFeed::waitForChange(const Versions& seen,
                                               std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return versions_.ended || !(versions_ == seen); });
  return versions_;
}
