#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/ThreadPriority.h"

namespace platform::testing {

// Whether this process may raise a thread it lowered back to the calling thread's priority (root,
// or a nice limit that reaches it): where it may not, a test of raising has nothing to look at.
inline bool mayRaiseThreads() {
  rlimit limit{};
  return ::geteuid() == 0 ||
         (::getrlimit(RLIMIT_NICE, &limit) == 0 &&
          20 - static_cast<int>(limit.rlim_cur) <= ThreadPriority::niceOfThisThread());
}

}  // namespace platform::testing
