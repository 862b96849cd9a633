/*
 * Runs each page's function on its own thread and joins it later. Finished threads are moved out
 * under the lock but joined after it is released, so waiting for one never holds up another
 * start().
 */
#include "app/viewer/PageThreads.h"

#include <iterator>
#include <utility>

PageThreads::~PageThreads() { joinAll(); }

void PageThreads::start(std::function<void()> serve) {
  std::list<Running> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      auto next = std::next(it);
      // Splicing hands the node to `finished`, so the loop goes on from `next`.
      if (*it->done) finished.splice(finished.end(), running_, it);
      it = next;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    running_.push_back({std::thread([serve = std::move(serve), done] {
                          serve();
                          *done = true;
                        }),
                        done});
  }
  for (auto& page : finished) page.thread.join();
}

void PageThreads::joinAll() {
  std::list<Running> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(running_);
  }
  for (auto& page : all) page.thread.join();
}
