#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>

namespace platform {

// The temporary files that are still in use: downloads write into them, resume data names
// them, streamed media keeps its bytes in them. Whoever holds such a file registers it and
// unregisters it when done, so that clearing the temporary folder leaves it alone.
// A file may be held more than once (a task and the resume data it produced); it stays in use
// until every hold is given back. Thread-safe.
class TemporaryFiles {
 public:
  static TemporaryFiles& shared();

  void hold(const std::filesystem::path& file);
  void release(const std::filesystem::path& file);
  bool isInUse(const std::filesystem::path& file) const;
  std::size_t count() const;

  // Deletes what lies in `folder` except the files in use (and the folders that hold one);
  // the number of items deleted. `failures`, when given, counts the items that stayed because
  // they could not be deleted (or listed).
  std::size_t removeItemsNotInUse(const std::filesystem::path& folder,
                                  std::size_t* failures = nullptr) const;

 private:
  static std::filesystem::path key(const std::filesystem::path& file);

  mutable std::mutex mutex_;
  std::map<std::filesystem::path, int> holds_;
};

}  // namespace platform
