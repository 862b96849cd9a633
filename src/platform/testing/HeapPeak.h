#pragma once

#include <cstddef>

namespace platform::testing {

// The most the heap rose, on every thread, while one watch was alive (one at a time), from the
// sanitizer's count of allocated bytes at each allocation, and the largest one allocation. Where no
// sanitizer counts (a build without AddressSanitizer) it is not available and sees nothing.
class HeapPeak {
 public:
  HeapPeak();
  ~HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  static bool available();
  // The most the heap stood above where it stood when the watch began.
  std::size_t rise() const;
  // The largest block allocated while the watch was alive.
  std::size_t largest() const;

 private:
  std::size_t start_ = 0;
};

}  // namespace platform::testing
