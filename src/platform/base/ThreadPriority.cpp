/*
 * Reads and sets nice values by thread id, and remembers for each thread, in loweredTo, the value
 * that restoreThisThread() goes back to.
 */
#include "platform/base/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace platform {

namespace {

// What this thread lowered itself to; nothing for a thread that did not.
thread_local std::optional<int> loweredTo;

bool setNice(ThreadPriority::ThreadId thread, int nice) {
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0;
}

}  // namespace

ThreadPriority::ThreadId ThreadPriority::thisThread() { return ::gettid(); }

int ThreadPriority::niceOf(ThreadId thread) {
  // -1 is a valid nice value, so only errno tells an error apart, and it must be cleared first.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  return errno == 0 ? nice : 0;
}

int ThreadPriority::niceOfThisThread() { return niceOf(thisThread()); }

void ThreadPriority::lowerThisThread(int niceness) {
  if (niceness <= 0) return;
  const int nice = std::min(niceOfThisThread() + niceness, 19);
  // Remembered only on success, so a thread that could not be lowered does not count as lowered.
  if (setNice(thisThread(), nice)) loweredTo = nice;
}

bool ThreadPriority::isLowered() { return loweredTo.has_value(); }

bool ThreadPriority::raise(ThreadId thread, int nice) {
  if (niceOf(thread) <= nice) return true;
  return setNice(thread, nice);
}

void ThreadPriority::restoreThisThread() {
  if (loweredTo && niceOfThisThread() != *loweredTo) setNice(thisThread(), *loweredTo);
}

}  // namespace platform
