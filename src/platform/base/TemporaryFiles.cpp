/*
 * Keeps a count of holds for each temporary file and clears a folder around the files that are
 * held. hold() and release() move a file's count, and the map keeps an entry only while the count
 * is above zero, so an entry's presence means in use. The calls that take a path bring it to one
 * normal form first, and one mutex guards the map.
 */
#include "platform/base/TemporaryFiles.h"

#include <system_error>
#include <vector>

namespace platform {

TemporaryFiles& TemporaryFiles::shared() {
  static auto* files = new TemporaryFiles();
  return *files;
}

// Absolute and normalized, so that /t/x/../a and /t/a share one count; symbolic links are not
// resolved. The path is used as given when it cannot be made absolute.
std::filesystem::path TemporaryFiles::key(const std::filesystem::path& file) {
  std::error_code ignored;
  auto absolute = std::filesystem::absolute(file, ignored);
  return (ignored ? file : absolute).lexically_normal();
}

void TemporaryFiles::hold(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::lock_guard lock(mutex_);
  ++holds_[key(file)];
}

void TemporaryFiles::release(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::lock_guard lock(mutex_);
  auto it = holds_.find(key(file));
  if (it != holds_.end() && --it->second <= 0) holds_.erase(it);
}

bool TemporaryFiles::isInUse(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  return holds_.count(key(file)) > 0;
}

std::size_t TemporaryFiles::count() const {
  std::lock_guard lock(mutex_);
  return holds_.size();
}

std::size_t TemporaryFiles::removeItemsNotInUse(const std::filesystem::path& folder,
                                                std::size_t* failures) const {
  // Held for the whole sweep, so no file can be registered between the check and the deletion.
  std::lock_guard lock(mutex_);
  auto base = key(folder);
  // A folder that holds a file in use stays, with that file; the rest of it goes.
  auto holdsFileInUse = [&](const std::filesystem::path& item) {
    // Paths sort element by element, so whatever lies under item comes right after it and one
    // entry is enough to look at: for /t/a, a held /t/a/b gives "b" (in use), a held /t/c gives
    // "../c" (not).
    auto it = holds_.lower_bound(item);
    if (it == holds_.end()) return false;
    auto relative = it->first.lexically_relative(item);
    return !relative.empty() && *relative.begin() != "..";
  };
  std::size_t removed = 0;
  std::size_t failed = 0;
  std::vector<std::filesystem::path> pending{base};
  std::error_code ec;
  while (!pending.empty()) {
    auto current = pending.back();
    pending.pop_back();
    std::filesystem::directory_iterator it(current, ec);
    // A folder that is not there holds nothing to delete; one that cannot be read fails.
    if (ec && ec != std::errc::no_such_file_or_directory) ++failed;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const auto& entry = *it;
      auto item = entry.path().lexically_normal();
      if (holds_.count(item)) continue;
      std::error_code kind;
      if (holdsFileInUse(item)) {
        if (entry.is_directory(kind) && !entry.is_symlink(kind)) pending.push_back(item);
        continue;
      }
      std::error_code removal;
      // remove_all deletes a symbolic link, not its target. A folder deleted whole counts as one
      // item.
      if (std::filesystem::remove_all(item, removal) != static_cast<std::uintmax_t>(-1) &&
          !removal) {
        ++removed;
      } else {
        ++failed;
      }
    }
  }
  if (failures) *failures = failed;
  return removed;
}

}  // namespace platform
