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

  // Makes `buffer` hold `size` zeroed elements with the guard after them, in one allocation
  // that the buffer keeps once the guard is removed (no second copy of a large picture).
  template <class T>
  static void allocate(std::vector<T>& buffer, std::size_t size) {
    const std::size_t total = size + guardElements<T>();
    std::vector<T>().swap(buffer);
    buffer.reserve(total);
    buffer.resize(total);
    write(reinterpret_cast<std::uint8_t*>(buffer.data() + size));
  }
  // Drops the guard from a buffer of `size` elements, keeping its memory; false when it was
  // written over.
  template <class T>
  static bool remove(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() != size + guardElements<T>()) return false;
    const bool kept = intact(reinterpret_cast<const std::uint8_t*>(buffer.data() + size));
    buffer.resize(size);
    return kept;
  }

 private:
  template <class T>
  static constexpr std::size_t guardElements() {
    return (kCount + sizeof(T) - 1) / sizeof(T);
  }
};

}  // namespace platform
