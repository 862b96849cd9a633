#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Bytes kept after a buffer that a library not built with the sanitizers writes into (libpng,
// libjpeg-turbo, giflib, the script engine): a write past the buffer lands on them, and is found
// when the library is done, instead of going unseen into the heap.
class GuardBytes {
 public:
  static constexpr std::size_t kCount = 64;
  static constexpr std::uint8_t kValue = 0xA5;

  // Writes the guard into the kCount bytes at `guard`.
  static void write(std::uint8_t* guard) { std::fill(guard, guard + kCount, kValue); }
  // True when the kCount bytes at `guard` still hold the guard.
  static bool intact(const std::uint8_t* guard) {
    return std::all_of(guard, guard + kCount, [](std::uint8_t byte) { return byte == kValue; });
  }

  // Appends the guard after the buffer's `size()` elements.
  template <class T>
  static void add(std::vector<T>& buffer) {
    const std::size_t size = buffer.size();
    buffer.resize(size + guardElements<T>());
    auto* guard = reinterpret_cast<std::uint8_t*>(buffer.data() + size);
    std::fill(guard, guard + guardElements<T>() * sizeof(T), kValue);
  }
  // Drops the guard from a buffer of `size` elements; false when it was written over.
  template <class T>
  static bool remove(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() != size + guardElements<T>()) return false;
    const auto* guard = reinterpret_cast<const std::uint8_t*>(buffer.data() + size);
    const bool intact = std::all_of(guard, guard + guardElements<T>() * sizeof(T),
                                    [](std::uint8_t byte) { return byte == kValue; });
    buffer.resize(size);
    return intact;
  }

 private:
  template <class T>
  static constexpr std::size_t guardElements() {
    return (kCount + sizeof(T) - 1) / sizeof(T);
  }
};

}  // namespace platform
