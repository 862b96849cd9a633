/*
 * Keeps programs apart on one home with flock on a file inside it. lock() opens and locks the
 * file; take() wraps the descriptor in an object whose destructor releases it, while
 * holdForProcess() leaves it open. The lock belongs to the opened file, so a second attempt on the
 * same home within one process is refused too.
 */
#include "platform/base/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

int HomeLock::lock(const std::filesystem::path& home, std::string* failure) {
  auto fail = [&](const std::string& what) {
    if (failure) *failure = what;
    return -1;
  };
  std::error_code error;
  std::filesystem::create_directories(home, error);
  if (error) return fail("cannot make the home " + home.string() + ": " + error.message());
  const auto file = home / kFileName;
  // A file left from an earlier run does no harm, as the lock counts and not the file's existence.
  // O_CLOEXEC keeps programs started by exec from inheriting the descriptor and the lock with it.
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return fail("cannot open " + file.string() + ": " + std::system_category().message(errno));
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    const int cause = errno;
    ::close(descriptor);
    return fail(cause == EWOULDBLOCK ? std::string(kHeldByAnother)
                                     : "cannot lock " + file.string() + ": " +
                                           std::system_category().message(cause));
  }
  return descriptor;
}

std::unique_ptr<HomeLock> HomeLock::take(const std::filesystem::path& home, std::string* failure) {
  const int descriptor = lock(home, failure);
  if (descriptor < 0) return nullptr;
  return std::unique_ptr<HomeLock>(new HomeLock(descriptor));
}

bool HomeLock::holdForProcess(const std::filesystem::path& home, std::string* failure) {
  // The descriptor is never closed: the system lets the lock go as the process ends.
  return lock(home, failure) >= 0;
}

HomeLock::HomeLock(int descriptor) : descriptor_(descriptor) {}

// The file itself stays: deleting it would let one program lock a new file while another still
// holds the old one.
HomeLock::~HomeLock() {
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
}

}  // namespace platform
