#pragma once

#include <filesystem>
#include <memory>

namespace platform {

// An exclusive lock on a home folder, held by one program at a time: two programs on one home
// would each run its queues and write its files under the other. The lock is a file lock on
// ".lock" in the folder; the system lets it go when the holder ends, however it ends.
class HomeLock {
 public:
  static constexpr const char* kFileName = ".lock";

  // The lock, or nothing when another holder has it (or the folder cannot be made).
  static std::unique_ptr<HomeLock> take(const std::filesystem::path& home);
  ~HomeLock();
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

 private:
  explicit HomeLock(int descriptor);
  int descriptor_;
};

}  // namespace platform
