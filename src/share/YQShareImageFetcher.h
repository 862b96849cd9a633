#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reads the picture that goes with a share: only from an http or https address, through the
// application's HTTP client, off the main queue, within a time-out and a size cap. The bytes
// are handed on only when they decode as an image.
class YQShareImageFetcher {
 public:
  static constexpr double kTimeout = 15;
  static constexpr std::int64_t kMaxBytes = 5 * 1024 * 1024;

  // `done` runs on the main queue with the image's bytes, or nothing.
  using Done = std::function<void(std::optional<std::string> imageData)>;
  static void fetch(const std::string& address, Done done);
};
