// The patch script worker: `syw-script-worker PARENT_PID MEMORY_LIMIT`, its channel to the
// program at descriptor 3. The program stops it at a script's time limit; the system holds it
// to its memory too, and ends it with the program.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/scripts/PatchScriptWorker.h"

namespace {
constexpr int kChannel = 3;

// Bytes of address space the process maps now.
std::size_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What the heap may hold twice over (a block grown by copying) and room for the engine itself.
// AddressSanitizer reserves terabytes of address space up front: there only the heap's own cap
// holds.
void capAddressSpace(std::size_t memoryLimit) {
  if (kAddressSanitizer) return;
  const rlim_t cap = mappedBytes() + 2 * memoryLimit + 64 * 1024 * 1024;
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::perror("syw-script-worker: setrlimit");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: syw-script-worker PARENT_PID MEMORY_LIMIT (started by syw)\n");
    return 2;
  }
  // Gone with the program, even one that never stopped it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != static_cast<pid_t>(std::atoll(argv[1]))) return 1;
  const auto memoryLimit = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));
  if (memoryLimit == 0) return 2;
  // Nothing of the program's but the channel: a worker that cannot close the rest does not run.
  if (::close_range(kChannel + 1, ~0U, 0) != 0) {
    std::perror("syw-script-worker: close_range");
    return 1;
  }
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  capAddressSpace(memoryLimit);
  return platform::PatchScriptWorker::serve(kChannel, memoryLimit);
}
