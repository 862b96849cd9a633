#include "platform/media/PictureReadBudget.h"

#include <algorithm>

namespace platform {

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
