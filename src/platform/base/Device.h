#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform {

// What the device says about itself: its hardware identifier and its system. Read from the
// system's identification unless a test has set them.
class Device {
 public:
  static Device& current();

  // The machine field of the system's identification ("x86_64", "iPhone7,2").
  std::optional<std::string> modelIdentifier() const;
  std::optional<std::string> systemName() const;
  std::optional<std::string> systemVersion() const;

  // For tests: a value to answer instead of the system's (nothing: the system's again).
  void setModelIdentifier(std::optional<std::string> identifier);
  void setSystem(std::optional<std::string> name, std::optional<std::string> version);
  // Free space of the application's disk in whole MiB, from the file system unless a test set
  // a value.
  long long freeDiskSpaceMiB() const;
  void setFreeDiskSpaceMiB(std::optional<long long> mebibytes);
  void reset();

 private:
  Device() = default;

  mutable std::mutex mutex_;
  std::optional<std::string> modelIdentifier_;
  std::optional<std::string> systemName_;
  std::optional<std::string> systemVersion_;
  std::optional<long long> freeDiskSpace_;
};

}  // namespace platform
