#pragma once

#include <string>

// This process's memory as the kernel counts it (/proc/self/status), for the benchmarks that
// measure what a step costs.
class ProcessStatus {
 public:
  // A field such as "VmRSS" (resident now) or "VmHWM" (the resident high-water mark), in KiB;
  // 0 when it cannot be read.
  static long kib(const std::string& field);
};
