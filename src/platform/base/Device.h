#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

enum class DeviceOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight
};

// What the device says about itself: its hardware identifier (the machine's, unless set) and
// its system, which reads as a phone's ("iOS" "12.4") so that the application takes its
// current-system paths; the configuration ("device.systemName", "device.systemVersion") or a
// test can give another.
class Device {
 public:
  static Device& current();

  static constexpr const char* kDefaultSystemName = "iOS";
  static constexpr const char* kDefaultSystemVersion = "12.4";

  // The machine field of the system's identification ("x86_64", "iPhone7,2").
  std::optional<std::string> modelIdentifier() const;
  std::optional<std::string> systemName() const;
  std::optional<std::string> systemVersion() const;

  // Bytes free on the file system of the application's home (tests may set another figure).
  std::uint64_t freeDiskSpace() const;
  void setFreeDiskSpace(std::optional<std::uint64_t> bytes);

  // How the device is held: portrait until a test or the driver turns it; a change posts
  // kOrientationDidChangeNotification.
  static constexpr const char* kOrientationDidChangeNotification =
      "platform.DeviceOrientationDidChange";
  DeviceOrientation orientation() const;
  void setOrientation(DeviceOrientation orientation);

  // For tests: a value to answer instead of the system's (nothing: the system's again).
  void setModelIdentifier(std::optional<std::string> identifier);
  void setSystem(std::optional<std::string> name, std::optional<std::string> version);
  // Back to the system's values, held upright; tells nobody.
  void reset();

 private:
  Device() = default;

  mutable std::mutex mutex_;
  std::optional<std::string> modelIdentifier_;
  std::optional<std::string> systemName_;
  std::optional<std::string> systemVersion_;
  std::optional<std::uint64_t> freeDiskSpace_;
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
};

}  // namespace platform
