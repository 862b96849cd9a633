#include "platform/base/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace platform {

std::unique_ptr<HomeLock> HomeLock::take(const std::filesystem::path& home) {
  std::error_code error;
  std::filesystem::create_directories(home, error);
  const auto file = home / kFileName;
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return nullptr;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<HomeLock>(new HomeLock(descriptor));
}

HomeLock::HomeLock(int descriptor) : descriptor_(descriptor) {}

HomeLock::~HomeLock() {
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
}

}  // namespace platform
