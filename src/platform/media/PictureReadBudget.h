#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

// The memory that all the pictures being read at once may hold together, on whatever thread:
// one picture's budget. A read takes its share (what its header says it may hold) before it
// starts and gives it back when it ends; a read that does not fit beside those already running
// waits its turn, in the order the reads came. One read larger than the whole budget runs
// alone.
class PictureReadBudget {
 public:
  // The most one picture's read may hold: a progressive photo's coefficients (72 MiB) and
  // libjpeg's own work (16 MiB).
  static constexpr std::int64_t kBytes = std::int64_t{88} << 20;

  // The program's one budget, for every reader of pictures.
  static PictureReadBudget& shared();
  explicit PictureReadBudget(std::int64_t bytes = kBytes) : bytes_(bytes) {}
  PictureReadBudget(const PictureReadBudget&) = delete;
  PictureReadBudget& operator=(const PictureReadBudget&) = delete;

  // A share of the budget, held until it is destroyed.
  class Share {
   public:
    Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
      other.budget_ = nullptr;
    }
    Share& operator=(Share&&) = delete;
    ~Share();

   private:
    friend class PictureReadBudget;
    Share(PictureReadBudget* budget, std::int64_t bytes) : budget_(budget), bytes_(bytes) {}
    PictureReadBudget* budget_;
    std::int64_t bytes_;
  };

  // Waits until `bytes` fit beside the shares held (or none is held), after the reads that
  // came before, and takes them.
  Share take(std::int64_t bytes);

  std::int64_t bytes() const { return bytes_; }
  // What the shares held now add up to.
  std::int64_t held() const;
  // How many reads wait for their turn now.
  std::size_t waiting() const;

 private:
  void giveBack(std::int64_t bytes);

  const std::int64_t bytes_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t held_ = 0;
  unsigned readers_ = 0;
  std::deque<unsigned long long> waiting_;  // the turns of the reads that wait, first first
  unsigned long long nextTurn_ = 0;
};

}  // namespace platform
