#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/net/Error.h"

namespace platform {

// Where an asset's bytes come from: a file, an HTTP stream or the application's loader. The
// bytes end up in a file that probes read; events reach the listener on the main queue.
class MediaSource {
 public:
  struct Listener {
    std::function<void()> progressed;  // more bytes, or the length became known
    std::function<void()> completed;   // every byte is there
    std::function<void(const Error&)> failed;
  };

  virtual ~MediaSource() = default;
  virtual void start(Listener listener) = 0;
  // Stops fetching; nothing more is reported.
  virtual void cancel() = 0;
  virtual std::filesystem::path file() const = 0;
  // Bytes present from the start of the file.
  virtual std::int64_t available() const = 0;
  // The whole length; -1 while unknown (or for a stream without one).
  virtual std::int64_t total() const = 0;
  virtual bool isComplete() const = 0;
  // The end of the bytes present without a gap from `offset`.
  virtual std::int64_t availableFrom(std::int64_t offset) const {
    return offset <= available() ? available() : offset;
  }
  // The player jumped to `offset`: a source that can fetch there first does so.
  virtual void requestFrom(std::int64_t /*offset*/) {}
};

}  // namespace platform
