#pragma once

#include <sys/types.h>

namespace platform {

// The nice values of the program's threads (Linux gives each thread its own). A thread that
// lowers itself for background work may be raised for a while by a thread that waits for that
// work, and goes back to its own lowered value once the work ends, so that what a waiter waits
// for runs at the waiter's priority and nothing else does.
class ThreadPriority {
 public:
  using ThreadId = pid_t;

  static ThreadId thisThread();
  // The thread's nice value (higher runs less); 0 where it cannot be read.
  static int niceOf(ThreadId thread);
  static int niceOfThisThread();

  // Lowers this thread by `niceness` (to 19 at most) for good: the value restoreThisThread()
  // goes back to. A thread that cannot be lowered runs as it is.
  static void lowerThisThread(int niceness);
  // Whether this thread lowered itself (what it runs is background work).
  static bool isLowered();
  // Raises `thread`, a lowered one whose work is waited for, to `nice` where it runs lower; false
  // where the system refuses (raising takes CAP_SYS_NICE or a nice limit, RLIMIT_NICE, that
  // allows it).
  static bool raise(ThreadId thread, int nice);
  // A lowered thread raised meanwhile goes back to its own lowered value (between jobs); any
  // other thread is left as it is.
  static void restoreThisThread();
};

}  // namespace platform
