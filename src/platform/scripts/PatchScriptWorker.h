#pragma once

#include <cstddef>

namespace platform {

// The patch script worker's side of its channel: a process of its own (`syw-script-worker`)
// that keeps one script context between runs. It reads from the program
//   {"run": script}          runs the script in the context
//   {"opened": bool}         the answer to an open it asked for
//   {"discard": true}        destroys the context (its finalizers run) and ends
// and writes
//   {"ready": true}          once the context is made
//   {"log": line, "level": n}
//   {"open": name, "value": value}
//   {"ended": "ran" | "failed" | "outOfMemory", "error": text, "memoryInUse": n,
//    "damagedBlocks": n}
//   {"discarded": true, ...} with the same counts
// The program keeps the time limit: it stops the worker. It reads what the worker writes as
// outside input, within limits no honest message reaches: the worker cuts log lines and errors
// to kMaximumText bytes and refuses screen names past kMaximumName.
class PatchScriptWorker {
 public:
  static constexpr std::size_t kMaximumText = 64 * 1024;
  static constexpr std::size_t kMaximumName = 1024;

  // Serves the channel at `fd` until the program discards the context or goes; the process's
  // exit status.
  static int serve(int fd, std::size_t memoryLimit);
};

}  // namespace platform
