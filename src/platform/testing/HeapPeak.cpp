/*
 * Measures the heap's peak through process-wide atomics that the sanitizer's allocation hook
 * updates from whichever thread allocates. The constructor sets the baseline and opens the watch,
 * the destructor closes it, and the getters read what the hook gathered. Without the sanitizer,
 * the hook is never installed and the figures stay 0.
 */
#include "platform/testing/HeapPeak.h"

#include <atomic>

// AddressSanitizer calls these on every allocation and release (not declared by GCC's headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));
// Weak: without a sanitizer the address is null, which available() tests before any call.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace platform::testing {

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> most{0};
std::atomic<std::size_t> largestOne{0};

void onAllocation(const volatile void*, std::size_t size) {
  if (!watching.load()) return;
  std::size_t largest = largestOne.load();
  // A failed exchange reloads `largest`, so the loop ends once another thread has stored a bigger
  // size.
  while (size > largest && !largestOne.compare_exchange_weak(largest, size)) {
  }
  const std::size_t now = __sanitizer_get_current_allocated_bytes();
  std::size_t seen = most.load();
  while (now > seen && !most.compare_exchange_weak(seen, now)) {
  }
}
void onRelease(const volatile void*) {}

}  // namespace

bool HeapPeak::available() {
  // The hooks are installed once: a sanitizer takes one pair for the whole process.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                __sanitizer_get_current_allocated_bytes &&
                                __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
  return installed;
}

HeapPeak::HeapPeak() {
  if (!available()) return;
  // Baseline and peak start equal, so rise() cannot go below 0; watching is set last, so the hook
  // never updates stale figures.
  start_ = most = __sanitizer_get_current_allocated_bytes();
  largestOne = 0;
  watching = true;
}

HeapPeak::~HeapPeak() { watching = false; }

std::size_t HeapPeak::rise() const { return available() ? most - start_ : 0; }

std::size_t HeapPeak::largest() const { return available() ? largestOne.load() : 0; }

}  // namespace platform::testing
