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
  if (budget_) budget_->giveBack(bytes_);
}

PictureReadBudget::Share PictureReadBudget::take(std::int64_t bytes) {
  bytes = std::max<std::int64_t>(bytes, 0);
  std::unique_lock lock(mutex_);
  const unsigned long long turn = nextTurn_++;
  waiting_.push_back(turn);
  // First come, first served: a large read is not passed over for ever by small ones.
  changed_.wait(
      lock, [&] { return waiting_.front() == turn && (readers_ == 0 || held_ + bytes <= bytes_); });
  waiting_.pop_front();
  held_ += bytes;
  ++readers_;
  lock.unlock();
  // The next in line may fit too.
  changed_.notify_all();
  return Share(this, bytes);
}

void PictureReadBudget::giveBack(std::int64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
    --readers_;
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
