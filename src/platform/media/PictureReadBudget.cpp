#include "platform/media/PictureReadBudget.h"

#include <malloc.h>

#include <algorithm>

namespace platform {

namespace {

// A read that may hold this much gives its memory back to the system when it ends.
constexpr std::int64_t kReturnedToTheSystem = std::int64_t{8} << 20;

}  // namespace

PictureReadBudget& PictureReadBudget::shared() {
  // Lives for the whole process: a read abandoned at the end may still give its share back.
  static auto* budget = new PictureReadBudget();
  return *budget;
}

PictureReadBudget::Share::~Share() {
  if (budget_) budget_->giveBack(turn_, bytes_);
}

PictureReadBudget::Share PictureReadBudget::take(std::int64_t bytes) {
  bytes = std::max<std::int64_t>(bytes, 0);
  const Reader reader{0, ThreadPriority::thisThread(), ThreadPriority::isLowered()};
  std::unique_lock lock(mutex_);
  const unsigned long long turn = nextTurn_++;
  waiting_.push_back({turn, reader.thread, reader.lowered});
  // Within a priority first come, first served: a large read is not passed over for ever by
  // small ones.
  changed_.wait(lock, [&] {
    if (first(turn) && (holding_.empty() || held_ + bytes <= bytes_)) return true;
    raiseHolders(ThreadPriority::niceOf(reader.thread));
    return false;
  });
  std::erase_if(waiting_, [turn](const Reader& r) { return r.turn == turn; });
  held_ += bytes;
  holding_.push_back({turn, reader.thread, reader.lowered});
  lock.unlock();
  // The next in line may fit too.
  changed_.notify_all();
  return Share(this, bytes, turn);
}

bool PictureReadBudget::first(unsigned long long turn) const {
  // A thread's priority is looked at each time: a background reader raised while it waits
  // goes before those still low.
  const Reader* best = nullptr;
  int bestNice = 0;
  for (const Reader& r : waiting_) {
    const int nice = ThreadPriority::niceOf(r.thread);
    if (!best || nice < bestNice) best = &r, bestNice = nice;
  }
  return best && best->turn == turn;
}

void PictureReadBudget::raiseHolders(int nice) {
  for (const Reader& r : holding_) {
    if (r.lowered) ThreadPriority::raise(r.thread, nice);
  }
}

void PictureReadBudget::giveBack(unsigned long long turn, std::int64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
    std::erase_if(holding_, [turn](const Reader& r) { return r.turn == turn; });
  }
  changed_.notify_all();
  // What a large read held goes back to the system, not only to the allocator: each reader
  // thread's arena kept tens of megabytes of a photo's coefficients once the read ended, so
  // that the process held several reads' worth though they ran one at a time.
  if (bytes >= kReturnedToTheSystem) ::malloc_trim(0);
}

std::int64_t PictureReadBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::size_t PictureReadBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace platform
