/*
 * Collects the bytes of a file in a temporary file and keeps a map of the stretches written, so
 * gaps are known. write() stores the data, then merges its stretch into the map and updates the
 * contiguous end, which append() uses as its next offset.
 */
#include "platform/media/MediaBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"

namespace platform {

namespace {
// With the process id this keeps the names of objects apart, within one process and between
// running ones.
std::atomic<unsigned long> gNextFile{1};
}

MediaBytes::MediaBytes() {
  std::error_code ignored;
  std::filesystem::create_directories(Folders::temporary(), ignored);
  path_ = Folders::temporary() /
          ("media-" + std::to_string(::getpid()) + "-" + std::to_string(gNextFile++) + ".part");
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // In use while the streamed item keeps its bytes here.
  TemporaryFiles::shared().hold(path_);
}

MediaBytes::~MediaBytes() {
  if (fd_ >= 0) ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  TemporaryFiles::shared().release(path_);
}

std::int64_t MediaBytes::contiguousFrom(std::int64_t offset) {
  std::lock_guard lock(mutex_);
  // Stretches neither overlap nor touch, so only the last one starting at or before the offset can
  // cover it. With 0→100 and 200→300, offset 250 gives 300 and offset 150 gives 150.
  auto it = ranges_.upper_bound(offset);
  if (it == ranges_.begin()) return offset;
  --it;
  return it->second > offset ? it->second : offset;
}

bool MediaBytes::append(std::string_view data) { return write(contiguous_.load(), data); }

bool MediaBytes::write(std::int64_t offset, std::string_view data) {
  if (fd_ < 0 || offset < 0) return false;
  std::lock_guard lock(mutex_);
  std::size_t done = 0;
  while (done < data.size()) {
    const auto n = ::pwrite(fd_, data.data() + done, data.size() - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    // Nothing is recorded after a failed write, so the map lists only stretches written in full.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // Merge the new stretch into the written ones and move the contiguous end.
  std::int64_t start = offset;
  std::int64_t end = offset + static_cast<std::int64_t>(data.size());
  // Writing 100 bytes at 100 between 0→100 and 200→300 first joins the stretch before, then the
  // one after, and leaves 0→300.
  auto it = ranges_.upper_bound(start);
  if (it != ranges_.begin()) {
    auto before = std::prev(it);
    if (before->second >= start) {
      start = before->first;
      end = std::max(end, before->second);
      it = ranges_.erase(before);
    }
  }
  while (it != ranges_.end() && it->first <= end) {
    end = std::max(end, it->second);
    it = ranges_.erase(it);
  }
  ranges_[start] = end;
  if (start == 0) contiguous_.store(end);
  return true;
}

}  // namespace platform
