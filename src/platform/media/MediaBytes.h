#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>

namespace platform {

// The bytes of a media file as they arrive, kept in a temporary file (never all in memory) and
// removed with the object. Writes may come from one worker thread at a time; `contiguous` (the
// bytes present from the start with no gap) can be read from any thread.
class MediaBytes {
 public:
  MediaBytes();
  ~MediaBytes();
  MediaBytes(const MediaBytes&) = delete;
  MediaBytes& operator=(const MediaBytes&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }
  // False when the file cannot be written.
  bool append(std::string_view data);
  bool write(std::int64_t offset, std::string_view data);
  std::int64_t contiguous() const { return contiguous_.load(); }
  // The end of the bytes present without a gap from `offset` (`offset` itself when none are).
  std::int64_t contiguousFrom(std::int64_t offset);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::mutex mutex_;
  std::map<std::int64_t, std::int64_t> ranges_;  // start → end of the stretches written
  std::atomic<std::int64_t> contiguous_{0};
};

}  // namespace platform
