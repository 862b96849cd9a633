#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/ThreadPriority.h"

namespace platform {

// The memory that all the pictures being read at once may hold together, on whatever thread:
// one picture's budget. A read takes its share (what its header says it may hold) before it
// starts and gives it back when it ends; a read that does not fit beside those already running
// waits its turn. Turns go by the priority of the thread that reads (a read that the main
// thread, a callback queue or a screen waits for never waits behind background reads), then in
// the order the reads came; while one waits, the background readers that hold shares are raised
// to its priority (where the system allows), so that it waits on them no longer than on its
// own kind. One read larger than the whole budget runs alone.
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
    Share(Share&& other) noexcept
        : budget_(other.budget_), bytes_(other.bytes_), turn_(other.turn_) {
      other.budget_ = nullptr;
    }
    Share& operator=(Share&&) = delete;
    ~Share();

   private:
    friend class PictureReadBudget;
    Share(PictureReadBudget* budget, std::int64_t bytes, unsigned long long turn)
        : budget_(budget), bytes_(bytes), turn_(turn) {}
    PictureReadBudget* budget_;
    std::int64_t bytes_;
    unsigned long long turn_;
  };

  // Waits until `bytes` fit beside the shares held (or none is held), after the reads of
  // threads of a higher priority and those of the same that came before, and takes them.
  Share take(std::int64_t bytes);

  std::int64_t bytes() const { return bytes_; }
  // What the shares held now add up to.
  std::int64_t held() const;
  // How many reads wait for their turn now.
  std::size_t waiting() const;

 private:
  // A read's turn and the thread that reads.
  struct Reader {
    unsigned long long turn;
    ThreadPriority::ThreadId thread;
    bool lowered;  // a background reader: raised while a read of a higher priority waits
  };

  void giveBack(unsigned long long turn, std::int64_t bytes);
  // Whether `turn` is the first of the waiting reads (the highest priority, then the first).
  bool first(unsigned long long turn) const;
  // The background readers holding shares, raised to `nice` (with the lock held).
  void raiseHolders(int nice);

  const std::int64_t bytes_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t held_ = 0;
  std::vector<Reader> holding_;
  std::vector<Reader> waiting_;  // in the order they came
  unsigned long long nextTurn_ = 0;
};

}  // namespace platform
