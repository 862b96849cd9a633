#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// An exclusive lock on a home folder, held by one program at a time: two programs on one home
// would each run its queues and write its files under the other. The lock is a file lock on
// ".lock" in the folder; the system lets it go when the holder ends, however it ends.
class HomeLock {
 public:
  static constexpr const char* kFileName = ".lock";
  // What `failure` says when another holder has the lock.
  static constexpr const char* kHeldByAnother = "another syw is using this home";

  // The lock, or nothing when another holder has it or the folder or its lock file cannot be
  // made or opened; `failure` then says which (with the path and the system's error).
  static std::unique_ptr<HomeLock> take(const std::filesystem::path& home,
                                        std::string* failure = nullptr);
  // The lock for the rest of the process: nothing lets it go before the process ends, after
  // every thread (a detached one may still write to the home). False as take() fails.
  static bool holdForProcess(const std::filesystem::path& home, std::string* failure = nullptr);
  ~HomeLock();
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

 private:
  explicit HomeLock(int descriptor);
  // The locked descriptor of the home's lock file; -1 with `failure` said when there is none.
  static int lock(const std::filesystem::path& home, std::string* failure);
  int descriptor_;
};

}  // namespace platform
