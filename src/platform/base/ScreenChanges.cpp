/*
 * Keeps one process-wide counter; relaxed order makes each step atomic but does not order other
 * memory around it.
 */
#include "platform/base/ScreenChanges.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<std::uint64_t>& changes() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}
}  // namespace

void ScreenChanges::mark() { changes().fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ScreenChanges::count() { return changes().load(std::memory_order_relaxed); }

}  // namespace platform
