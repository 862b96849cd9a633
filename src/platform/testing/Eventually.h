#pragma once

#include <chrono>
#include <thread>

namespace platform::testing {

// Spins until `condition` holds, for what other threads do; false after 30 s (a bound for a
// test that would hang, not a measure of speed).
template <typename Condition>
bool eventually(Condition condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace platform::testing
